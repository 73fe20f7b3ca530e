// Test support: settings files as text in memory.
#pragma once

#include "core/settings/TIniFile.h"

#include <sstream>
#include <string>

inline TIniFile FromText(const std::string& text) {
    std::istringstream in(text);
    TIniFile ini;
    ini.Load(in);
    return ini;
}

inline std::string ToText(const TIniFile& ini) {
    std::ostringstream out;
    ini.Save(out);
    return out.str();
}
