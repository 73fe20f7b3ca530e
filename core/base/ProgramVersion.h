// ProgramVersion: the version of the program, as both executables report it.
#pragma once

#include <string>

// The version number of this build, "1.0.0"; set once, in the project's top-level build file.
const char* ProgramVersion();

// What the desktop program's "--version" prints: "tervako 1.0.0".
std::string VersionText();
// What "tervako-batch --version" prints, in the form of a command of a package: the command, the
// package in parentheses, the version: "tervako-batch (tervako) 1.0.0".
std::string BatchVersionText();
