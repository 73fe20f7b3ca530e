// TTextImageCache: short texts written once into small images and then copied.
#include "view/TTextImageCache.h"

#include <QFontMetrics>
#include <QPainter>

// Draws a text on its first request and returns the stored image for the same text and colours
// afterwards. A different font or a full cache drops every entry. The cache owns the image, and a
// later call may invalidate the pointer.
const QImage* TTextImageCache::Image(const QString& text, QColor colour, QColor background,
                                     const QFont& font) {
    if (text.isEmpty()) return nullptr;
    if (!(font == m_Font) || m_Images.size() >= kMaxEntries) {
        m_Images.clear();
        m_Font = font;
    }
    TKey key{text, colour.rgb(), background.rgb()};
    auto it = m_Images.find(key);
    if (it == m_Images.end()) {
        const QFontMetrics metrics(font);
        const int width = std::max(1, metrics.horizontalAdvance(text));
        QImage image(width, std::max(1, metrics.height()), QImage::Format_RGB32);
        image.fill(background);
        QPainter writer(&image);
        writer.setFont(font);
        writer.setPen(colour);
        writer.drawText(0, metrics.ascent(), text);
        // The painter must finish before its image is moved.
        writer.end();
        it = m_Images.insert(std::move(key), std::move(image));
    }
    return &*it;
}
