// tervako-batch: applies the program's readers, frames and exports to many files at once.
#include "batch/BatchCommands.h"
#include "core/base/ProgramVersion.h"

#include <clocale>

int main(int argc, char** argv) {
    // The locale decides the decimal separator and the time format, as in the desktop program.
    std::setlocale(LC_ALL, "");
    return RunBatch(argc, argv);
}
