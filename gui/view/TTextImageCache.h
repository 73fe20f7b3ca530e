// TTextImageCache: short texts written once into small images and then copied, so that a repaint
// of many labels costs a copy per label instead of a text layout.
#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QString>

// The image of a text in a colour on an opaque background box as wide as the text's advance and as
// high as the font. The images are kept per text, colour and background; a change of font empties
// the cache, and so does reaching kMaxEntries.
class TTextImageCache {
public:
    static constexpr int kMaxEntries = 4096;

    // The image of text (RGB32), or none for an empty text.
    const QImage* Image(const QString& text, QColor colour, QColor background, const QFont& font);
    void Clear() {
        m_Images.clear();
        m_Glyphs.clear();
    }
    int Count() const { return static_cast<int>(m_Images.size()); }

private:
    struct TKey {
        QString Text;
        QRgb Colour;
        QRgb Background;
        bool operator==(const TKey&) const = default;
        friend size_t qHash(const TKey& key, size_t seed = 0) {
            return qHashMulti(seed, key.Text, key.Colour, key.Background);
        }
    };

    // The image of one character, written once per colour pair.
    const QImage& Glyph(QChar c, QColor colour, QColor background, const QFont& font,
                        const QFontMetrics& metrics);

    QHash<TKey, QImage> m_Images;
    QHash<TKey, QImage> m_Glyphs;
    QFont m_Font;
};
