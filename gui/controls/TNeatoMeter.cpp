// TNeatoMeter: painting the meter.
#include "gui/controls/TNeatoMeter.h"

#include "gui/base/TileBitmap.h"

#include <QPainter>
#include <algorithm>

namespace {
// Paints the meter from the state its setters store, working everything out afresh at each paint.
// MeterGeometry turns size, border, bevel, direction and amounts into rectangles; paintEvent then
// draws frame, bevel, bar and text in that order. Without a picture the text is drawn once per
// part in swapped colours, with one it is drawn once over the whole bar.
QRect ToQRect(const TMeterRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}
} // namespace

TNeatoMeter::TNeatoMeter(QWidget* parent) : TMeterBase(parent) {
    // Qt no longer clears the background before a paint, so any pixel paintEvent left out would
    // show stale content.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(180, 25);
}

void TNeatoMeter::SetBevelDepth(int depth) {
    // Limited before the comparison, so setting 15 when the depth is already 10 repaints nothing.
    depth = std::clamp(depth, 0, 10);
    if (depth == m_BevelDepth) return;
    m_BevelDepth = depth;
    update();
}

void TNeatoMeter::SetBevelType(TBevelType type) {
    if (type == m_BevelType) return;
    m_BevelType = type;
    update();
}

void TNeatoMeter::SetBitmap(const QPixmap& bitmap) {
    m_Bitmap = bitmap.copy();
    update();
}

void TNeatoMeter::SetBitmapDrawStyle(TBitmapDrawStyle style) {
    m_BitmapDrawStyle = style;
    update();
}

void TNeatoMeter::SetDirection(TMeterDirection direction) {
    if (direction == m_Direction) return;
    m_Direction = direction;
    update();
}

void TNeatoMeter::SetStyle(TMeterStyle style) {
    if (style == m_Style) return;
    m_Style = style;
    update();
}

void TNeatoMeter::SetUseFontColor(bool use) {
    if (use == m_UseFontColor) return;
    m_UseFontColor = use;
    update();
}

void TNeatoMeter::paintEvent(QPaintEvent*) {
    // The widget's backing store already draws off screen and copies in one step.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const TMeterGeometry g =
        MeterGeometry(width(), height(), BorderStyle() == TBorderStyle::bsSingle, m_BevelType,
                      m_BevelDepth, m_Direction, Completed(), Total());
    if (g.HasBorder) {
        p.setPen(palette().color(QPalette::Shadow));
        p.setBrush(Qt::NoBrush);
        const QRect b = ToQRect(g.Border);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height; at width 180
        // the shrunk one covers columns 0 to 179.
        p.drawRect(b.adjusted(0, 0, -1, -1));
    }
    const QColor highlight = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor first = m_BevelType == TBevelType::btInset ? highlight : shadow;
    const QColor second = m_BevelType == TBevelType::btInset ? shadow : highlight;
    for (const TMeterRect& r : g.BevelRings) {
        if (r.Width() <= 0 || r.Height() <= 0) break;
        // Right and Bottom lie just past the ring, so a ring from 0 to 180 has its last column at
        // 179.
        const int l = r.Left, t = r.Top, rr = r.Right - 1, b = r.Bottom - 1;
        p.setPen(first);
        // The four lines share no pixel: the first colour takes both bottom corners, the second
        // both top ones. std::max keeps one pixel in a ring one pixel wide.
        p.drawLine(l, b, std::max(l, rr - 1), b);
        if (b > t) p.drawLine(rr, b, rr, t + 1);
        p.setPen(second);
        if (rr > l) p.drawLine(rr, t, l + 1, t);
        if (b > t) p.drawLine(l, t, l, b - 1);
    }
    const QString text = DisplayText();
    p.setFont(font());
    const QFontMetrics metrics(font());
    const int textX = width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int textTop = (height() - metrics.height()) / 2;
    // drawText wants the baseline, not the top: with height 25, font height 15 and ascent 12, the
    // top is 5 and the baseline 17.
    const QPoint baseline(textX, textTop + metrics.ascent());
    const QColor fontColor = palette().color(QPalette::WindowText);
    const QRect inner = ToQRect(g.Inner);
    const QRect done = ToQRect(g.Done);
    const QRect rest = ToQRect(g.Rest);

    if (m_Bitmap.isNull()) {
        // Each part: fill, then the text clipped to it, so it reads on both sides of the edge.
        const auto part = [&](const QRect& r, const QColor& fill, const QColor& ink) {
            if (r.isEmpty()) return;
            p.save();
            p.setClipRect(r);
            p.fillRect(r, fill);
            p.setPen(m_UseFontColor ? fontColor : ink);
            p.drawText(baseline, text);
            p.restore();
        };
        part(done, ForeColor(), BackColor());
        // Percent rounds down, so 199 of 200 gives 99 and the rest is still painted.
        if (Percent() < 100) part(rest, BackColor(), ForeColor());
        return;
    }
    switch (m_BitmapDrawStyle) {
    case TBitmapDrawStyle::dsStretch:
        if (!done.isEmpty()) p.drawPixmap(done, m_Bitmap);
        if (!rest.isEmpty()) p.fillRect(rest, BackColor());
        break;
    case TBitmapDrawStyle::dsTile:
        TileBitmap(p, m_Bitmap, done);
        if (!rest.isEmpty()) p.fillRect(rest, BackColor());
        break;
    case TBitmapDrawStyle::dsTileInvert:
        // Tiled over the whole bar first, because the inversion below works on pixels already
        // there.
        TileBitmap(p, m_Bitmap, inner);
        if (!rest.isEmpty()) {
            p.save();
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            // XOR with white flips each colour channel, 200 becoming 55; the restore after it
            // keeps the text out of this mode.
            p.fillRect(rest, Qt::white);
            p.restore();
        }
        break;
    }
    if (inner.isEmpty()) return;
    p.setClipRect(inner);
    // Over a picture the font colour is used whatever UseFontColor says.
    p.setPen(fontColor);
    p.drawText(baseline, text);
}
