// ProgramVersion: the version of the program, as both executables report it.
#pragma once

#include <string>

// The version number of this build, "1.0.0"; set once, in the project's top-level build file.
const char* ProgramVersion();

// What "--version" prints: "tervako 1.0.0".
std::string VersionText();
