// The program's compiled-in resources.
#include "app/ProgramResources.h"

// Q_INIT_RESOURCE must stand outside any namespace.
static void InitTervakoQrc() {
    Q_INIT_RESOURCE(tervako);
}

void InitProgramResources() {
    static const bool done = (InitTervakoQrc(), true);
    (void)done;
}
