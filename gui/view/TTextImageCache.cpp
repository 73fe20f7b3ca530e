// TTextImageCache: short texts written once into small images and then copied. A new text is
// put together from images of its characters, so that a page of new labels costs copies of
// pixels rather than a text layout per label.
#include "gui/view/TTextImageCache.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstring>

namespace {

// A text whose characters stand on their own: no surrogate pairs, no combining marks.
bool ComposesByCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.isSurrogate() || c.isMark()) return false;
    return true;
}

QImage WriteText(const QString& text, QColor colour, QColor background, const QFont& font,
                 const QFontMetrics& metrics, int width) {
    QImage image(std::max(1, width), std::max(1, metrics.height()), QImage::Format_RGB32);
    image.fill(background);
    QPainter writer(&image);
    writer.setFont(font);
    writer.setPen(colour);
    writer.drawText(0, metrics.ascent(), text);
    writer.end();
    return image;
}

} // namespace

const QImage& TTextImageCache::Glyph(QChar c, QColor colour, QColor background, const QFont& font,
                                     const QFontMetrics& metrics) {
    TKey key{QString(c), colour.rgb(), background.rgb()};
    auto it = m_Glyphs.find(key);
    if (it == m_Glyphs.end()) {
        const QString text(c);
        it = m_Glyphs.insert(std::move(key), WriteText(text, colour, background, font, metrics,
                                                       metrics.horizontalAdvance(text)));
    }
    return *it;
}

const QImage* TTextImageCache::Image(const QString& text, QColor colour, QColor background,
                                     const QFont& font) {
    if (text.isEmpty()) return nullptr;
    if (!(font == m_Font) || m_Images.size() >= kMaxEntries) {
        m_Images.clear();
        m_Glyphs.clear();
        m_Font = font;
    }
    TKey key{text, colour.rgb(), background.rgb()};
    auto it = m_Images.find(key);
    if (it != m_Images.end()) return &*it;

    const QFontMetrics metrics(font);
    if (!ComposesByCharacters(text)) {
        it = m_Images.insert(std::move(key), WriteText(text, colour, background, font, metrics,
                                                       metrics.horizontalAdvance(text)));
        return &*it;
    }
    // The characters side by side, each at its own advance.
    int width = 0;
    for (const QChar c : text) width += Glyph(c, colour, background, font, metrics).width();
    QImage image(std::max(1, width), std::max(1, metrics.height()), QImage::Format_RGB32);
    image.fill(background);
    int x = 0;
    for (const QChar c : text) {
        const QImage& glyph = Glyph(c, colour, background, font, metrics);
        const int rows = std::min(glyph.height(), image.height());
        const int columns = std::min(glyph.width(), image.width() - x);
        if (columns > 0)
            for (int y = 0; y < rows; ++y)
                std::memcpy(image.scanLine(y) + 4 * x, glyph.constScanLine(y),
                            4 * static_cast<std::size_t>(columns));
        x += glyph.width();
    }
    it = m_Images.insert(std::move(key), std::move(image));
    return &*it;
}
