// DrawPixelPolyline: one-pixel lines from point to point written straight into the pixels of an
// RGB32 image, the way every curve of the program is drawn.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

// Lines from each point to the next, each without its end point (the next line starts there; the
// last point stays undrawn), by Bresenham's rule; pixels outside width x height are skipped.
// bits is the first pixel of the image, stride its pixels per row.
void DrawPixelPolyline(quint32* bits, int stride, int width, int height, const QPoint* points,
                       int n, quint32 pixel);
// The same into image, which must be RGB32.
void DrawPixelPolyline(QImage& image, const QPoint* points, int n, QRgb colour);
