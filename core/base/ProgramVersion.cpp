// ProgramVersion: the version number the build hands in.
#include "core/base/ProgramVersion.h"

#ifndef TERVAKO_VERSION
#error "TERVAKO_VERSION is set by the build (the project's version)"
#endif

const char* ProgramVersion() {
    return TERVAKO_VERSION;
}

std::string VersionText() {
    return std::string("tervako ") + ProgramVersion();
}

std::string BatchVersionText() {
    return std::string("tervako-batch (tervako) ") + ProgramVersion();
}
