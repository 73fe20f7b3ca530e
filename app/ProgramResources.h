// The program's compiled-in resources (icon, help pages) and the call that makes them available.
#pragma once

#include <QtGlobal>

// Registers the resources of tervako.qrc once. They live in a static library, whose unreferenced
// objects the linker leaves out, so every user of ":/icons" or ":/help" calls this first.
void InitProgramResources();
