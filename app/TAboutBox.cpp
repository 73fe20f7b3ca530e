// TAboutBox: the About box and the program icon.
#include "app/TAboutBox.h"

#include "app/ProgramResources.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>

namespace {
constexpr int kClientWidth = 296; // pixels
constexpr int kClientHeight = 237;
const QString kIconResource = QStringLiteral(":/icons/tervako.svg");
} // namespace

QPixmap ProgramPixmap(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    InitProgramResources();
    QSvgRenderer renderer(kIconResource);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon ProgramIcon() {
    // Drawn from the SVG at each size here, so that the icon does not depend on an icon plug-in.
    static const QIcon icon = [] {
        QIcon result;
        for (int side : {16, 22, 24, 32, 48, 64, 128, 256})
            result.addPixmap(ProgramPixmap({side, side}));
        return result;
    }();
    return icon;
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowIcon(::ProgramIcon());

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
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

    Version = new QLabel(QStringLiteral("Version 1.0"), panel);
    QFont bold = font();
    bold.setBold(true);
    Version->setFont(bold);
    Version->setGeometry(136, 80, 137, 20);

    Comments = new QLabel(
        QStringLiteral(
            "This product designed for calculations and exporting data from Oskan files"),
        panel);
    QFont small = font();
    small.setPixelSize(11);
    small.setBold(true);
    Comments->setFont(small);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setGeometry(8, 156, 265, 28);

    OKButton = new QPushButton(QStringLiteral("&Ok"), this);
    OKButton->setDefault(true);
    OKButton->setGeometry(110, 202, 75, 27);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

void ShowAboutBox(QWidget* parent) {
    TAboutBox box(parent);
    box.exec();
}
