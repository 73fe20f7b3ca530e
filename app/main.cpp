// tervako: the desktop program. Opens the main window; the first command-line argument, if any, is
// a recording loaded into a box.
#include "app/TAboutBox.h"
#include "app/TMainForm.h"
#include "core/settings/TProgramFiles.h"
#include "gui/base/ProgramResources.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tervako");
    QApplication::setWindowIcon(ProgramIcon());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    auto* window = new TMainForm(LocateProgramFiles(CurrentExecutable()), arguments);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return QApplication::exec();
}
