// tervako: the desktop program. Opens the main window; the first file of the command line, if
// any, is a recording loaded into a box.
#include "app/ProgramCommandLine.h"
#include "app/TMainForm.h"
#include "core/base/ProgramVersion.h"
#include "core/settings/TProgramFiles.h"
#include "gui/base/ProgramResources.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // --help and --version are answered before the window system is reached, so that they work
    // without a display; the other options wait until the toolkit has taken its own.
    const TProgramCommandLine early = ParseProgramCommandLine(
        argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>());
    if (early.Action == TProgramCommandLine::TAction::Help) {
        std::fputs(ProgramUsageText().c_str(), stdout);
        return 0;
    }
    if (early.Action == TProgramCommandLine::TAction::Version) {
        std::puts(VersionText().c_str());
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Tervako");
    QApplication::setApplicationVersion(ProgramVersion());
    QApplication::setDesktopFileName("org.tervako.Tervako");
    QApplication::setWindowIcon(ProgramIcon());
    std::vector<std::string> rest;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) rest.push_back(arguments[i].toStdString());
    const TProgramCommandLine line = ParseProgramCommandLine(rest);
    if (line.Action == TProgramCommandLine::TAction::UsageError) {
        std::fprintf(stderr, "tervako: %s\nTry 'tervako --help' for more information.\n",
                     line.Error.c_str());
        return 2;
    }
    QStringList files;
    for (const std::string& file : line.Files) files << QString::fromStdString(file);

    auto* window = new TMainForm(LocateProgramFiles(CurrentExecutable()), files);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whatever other windows are still open.
    QObject::connect(window, &QObject::destroyed, &app, &QApplication::quit);
    window->show();
    return QApplication::exec();
}
