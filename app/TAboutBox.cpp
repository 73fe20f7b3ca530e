// TAboutBox: the About box.
#include "app/TAboutBox.h"

#include "core/base/ProgramVersion.h"
#include "core/datafiles/FileFormats.h"
#include "gui/base/ProgramResources.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace {
// Builds a dialog of fixed size from widgets placed by hand and runs it modally. The labels are
// children of a sunken panel, so their coordinates count from the panel's corner; the button is a
// child of the dialog itself and closes it through accept.
constexpr int kClientWidth = 296; // pixels
constexpr int kClientHeight = 237;
} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);
    // The "::" is needed: inside the class the plain name means the label member, which hides the
    // global function.
    setWindowIcon(::ProgramIcon());

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The panel ends at y = 8 + 185 = 193, which leaves the strip below it for the button at y 202
    // to 229.
    panel->setGeometry(8, 8, 281, 185);

    ProductName = new QLabel(QStringLiteral("Tervako"), panel);
    QFont nameFont = font();
    nameFont.setPixelSize(16);
    nameFont.setBold(true);
    nameFont.setItalic(true);
    nameFont.setUnderline(true);
    ProductName->setFont(nameFont);
    ProductName->setAlignment(Qt::AlignCenter);
    ProductName->setGeometry(8, 6, 265, 24);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setPixmap(ProgramPixmap({117, 121}));
    ProgramIcon->setGeometry(8, 34, 117, 121);

    // The version that "tervako --version" prints.
    Version = new QLabel(QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion()), panel);
    QFont bold = font();
    bold.setBold(true);
    Version->setFont(bold);
    Version->setGeometry(136, 80, 137, 20);

    // The licence of the program, in the free room beside the icon under the version.
    Licence = new QLabel(QStringLiteral("Free software,\nMIT License"), panel);
    Licence->setGeometry(136, 104, 137, 34);

    // The formats come from the table of formats, so that a new reader names itself here.
    Comments = new QLabel(
        QString::fromStdString("This product designed for calculations and exporting data from " +
                               FormatNamesText() + " files"),
        panel);
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(true);
    Comments->setFont(small);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignCenter);
    // The icon ends at y = 34 + 121 = 155, so this text starts just under it and ends at 184,
    // inside the panel's height of 185.
    Comments->setGeometry(8, 156, 265, 28);

    OKButton = new QPushButton(QStringLiteral("&Ok"), this);
    OKButton->setDefault(true);
    OKButton->setGeometry(110, 202, 75, 27);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowAboutBox(QWidget* parent) {
    // The box lives on the stack: exec() returns only once it is closed, and its child widgets are
    // deleted with it.
    TAboutBox box(parent);
    box.exec();
}
