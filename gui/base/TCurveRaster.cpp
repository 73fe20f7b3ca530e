// TCurveRaster: the corners of a curve drawn by columns as points, and the polyline drawn into the
// pixels of a surface or an image.
#include "gui/base/TCurveRaster.h"

#include "gui/base/PixelPolyline.h"

void TCurveRaster::TakeCorners() {
    const std::size_t count = m_Corners.size();
    m_Points.resize(count);
    QPoint* points = m_Points.data();
    for (std::size_t k = 0; k < count; ++k) points[k] = QPoint(m_Corners[k].X, m_Corners[k].Y);
}

void TCurveRaster::Draw(quint32* bits, int stride, int width, int height, quint32 pixel) const {
    if (bits == nullptr || Count() < 2) return;
    DrawPixelPolyline(bits, stride, width, height, Points(), Count(), pixel);
}

bool TCurveRaster::Draw(QImage& image, QRgb colour) const {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (Count() < 2 || image.isNull()) return true;
    // An opaque colour is the same pixel premultiplied or not.
    Draw(reinterpret_cast<quint32*>(image.bits()), static_cast<int>(image.bytesPerLine() / 4),
         image.width(), image.height(), qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255));
    return true;
}
