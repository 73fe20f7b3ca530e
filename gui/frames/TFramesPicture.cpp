// TFramesPicture: drawing the curves and the frame markers of the frames editor, in full and as an
// immediate redraw of one frame or marker.
#include "gui/frames/TFramesPicture.h"

#include "core/frames/TFrameSet.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/RgbColor.h"

#include <QFontMetrics>
#include <QPainter>

#include <exception>
#include <utility>

namespace {

TFramesEditorGeometry GeometryOf(const TFramesScene& scene) {
    return TFramesEditorGeometry(scene.Frames->MaxTime(scene.Blocks), scene.Size.width());
}

bool ValidFrame(const TFramesScene& scene, int i) {
    return i >= 0 && i < scene.Frames->Count();
}

TFrameSpan SpanOf(const TFramesScene& scene, int i) {
    // A set of fewer than two frames (possible only without a painter) draws with empty windows.
    return ValidFrame(scene, i) ? scene.Frames->Frame(i).Span : TFrameSpan{};
}

} // namespace

TFramesPicture::TFramesPicture(std::function<void(const QString&)> paintError)
    : m_PaintError(std::move(paintError)) {}

const QImage& TFramesPicture::Surface(const TFramesScene& scene) {
    const QSize size = scene.Size.expandedTo(QSize(1, 1));
    if (m_Surface.size() != size) {
        m_Surface = QImage(size, QImage::Format_RGB32);
        m_FullPaintPending = true;
    }
    if (m_FullPaintPending) {
        m_FullPaintPending = false;
        RenderAll(scene);
    }
    return m_Surface;
}

void TFramesPicture::DrawFrame(const TFramesScene& scene, int i) {
    if (!ValidFrame(scene, i)) return;
    Surface(scene);
    QPainter painter(&m_Surface);
    DrawFrameOn(painter, scene, i);
}

void TFramesPicture::DrawMarker(const TFramesScene& scene, const QString& text, int x,
                                QColor colour, bool shortMarker) {
    Surface(scene);
    QPainter painter(&m_Surface);
    DrawMarkerOn(painter, scene, text, x, colour, shortMarker);
}

void TFramesPicture::RenderAll(const TFramesScene& scene) {
    QPainter painter(&m_Surface);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), m_Surface.size()), ToQColor(kEditorSilver));
    // An error leaves the drawing where it stands: the curves drawn so far stay.
    try {
        const TFramesEditorGeometry geometry = GeometryOf(scene);
        // The curves go straight into the surface's pixels, as lines without their end points
        // like the grid's, so that a long block drawn by columns gives the same pixels.
        if (const TBlockList* blocks = scene.Blocks) {
            for (const auto& block : *blocks) DrawCurve(scene, *block, geometry);
        }
        for (int i = 0; i < scene.Frames->Count(); ++i) DrawFrameOn(painter, scene, i);
    } catch (const std::exception& e) {
        if (m_PaintError) m_PaintError(QString::fromStdString(e.what()));
    }
}

void TFramesPicture::DrawCurve(const TFramesScene& scene, const TBlock& block,
                               const TFramesEditorGeometry& geometry) {
    const int height = scene.Size.height();
    const QRgb black = ToQColor(kCurveBlack).rgb();
    // A block of more samples than the area has pixel columns is drawn from the extremes of each
    // column's samples, when its view turns samples into rows in order; the others point by point.
    // Point 0 starts at the left edge; point j lies at j / n of the block's duration.
    const int n = block.Count();
    if (n > m_Surface.width() + 1) {
        const TCurveTransform transform =
            block.CurveTransform(scene.View, 1.0, SpanOf(scene, 0), SpanOf(scene, 1), height);
        if (transform.Monotone()) {
            const std::int16_t* samples = block.Items();
            m_Raster.TraceColumns(
                n, [&](int j) { return j == 0 ? 0 : geometry.CurvePointX(block.Duration, j, n); },
                [&](int k) { return transform.Row(samples[k]); },
                [&](int first, int last) {
                    return transform.Rows(block.SampleRange(first, last));
                });
            m_Raster.Draw(m_Surface, black);
            return;
        }
    }
    block.GetCurve(scene.View, 1.0, SpanOf(scene, 0), SpanOf(scene, 1), height, &m_Curve);
    const int c = m_Curve.Count();
    if (c == 0) return;
    m_Raster.TracePoints(
        c, [&](int j) { return j == 0 ? 0 : geometry.CurvePointX(block.Duration, j, c); },
        [&](int j) { return static_cast<int>(m_Curve.Get(j)); });
    m_Raster.Draw(m_Surface, black);
}

void TFramesPicture::DrawFrameOn(QPainter& painter, const TFramesScene& scene, int i) {
    const TFrame& frame = scene.Frames->Frame(i);
    const QColor colour = ToQColor(FrameMarkerColor(i, frame));
    const QString text = QString::number(i);
    const TFramesEditorGeometry geometry = GeometryOf(scene);
    const int startX = geometry.TimeToX(frame.Span.Start);
    const int finishX = geometry.TimeToX(frame.Span.Finish);
    const QColor silver = ToQColor(kEditorSilver);
    if (frame.Enabled) {
        DrawMarkerOn(painter, scene, text, startX, colour, false);
        DrawMarkerOn(painter, scene, text, finishX, colour, false);
    } else {
        DrawMarkerOn(painter, scene, text, startX, silver, false);
        DrawMarkerOn(painter, scene, text, finishX, silver, false);
        DrawMarkerOn(painter, scene, text, startX, colour, true);
        DrawMarkerOn(painter, scene, text, finishX, colour, true);
    }
}

void TFramesPicture::DrawMarkerOn(QPainter& painter, const TFramesScene& scene, const QString& text,
                                  int x, QColor colour, bool shortMarker) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colour);
    // The line covers rows 0 .. length - 1.
    const int length = MarkerLength(scene.Size.height(), shortMarker);
    if (length > 0) painter.drawLine(x, 0, x, length - 1);
    painter.setFont(scene.Font);
    const QFontMetrics metrics(scene.Font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ToQColor(kEditorSilver));
    painter.drawText(MarkerTextLeft(x, metrics.horizontalAdvance(text)),
                     kMarkerTextTop + metrics.ascent(), text);
    painter.setBackgroundMode(Qt::TransparentMode);
}
