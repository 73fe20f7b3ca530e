// The program's compiled-in resources and the program icon drawn from them.
#include "gui/base/ProgramResources.h"

#include <QPainter>
#include <QSvgRenderer>

// Q_INIT_RESOURCE must stand outside any namespace.
static void InitTervakoQrc() {
    Q_INIT_RESOURCE(tervako);
}

void InitProgramResources() {
    static const bool done = (InitTervakoQrc(), true);
    (void)done;
}

namespace {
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
