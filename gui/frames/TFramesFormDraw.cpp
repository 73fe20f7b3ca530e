// TFramesForm: drawing the curves and the frame markers of the frames editor, on the window's
// canvas and as an immediate redraw of one frame.
#include "gui/frames/TFramesForm.h"

#include "core/frames/TFrameSet.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "core/model/ColumnPolyline.h"
#include "gui/base/PixelPolyline.h"
#include "gui/base/RgbColor.h"
#include "gui/base/TQuestions.h"

#include <QPainter>
#include <QTimer>
#include <exception>
#include <vector>

void TFramesForm::RepaintPB() {
    m_FullPaintPending = true;
    m_PB->update();
}

void TFramesForm::EnsureSurface() {
    const QSize size = m_PB->size().expandedTo(QSize(1, 1));
    if (m_Surface.size() != size) {
        m_Surface = QImage(size, QImage::Format_RGB32);
        m_FullPaintPending = true;
    }
    if (!m_FullPaintPending) return;
    m_FullPaintPending = false;
    QPainter painter(&m_Surface);
    RenderAll(painter);
}

QImage TFramesForm::Canvas() {
    EnsureSurface();
    return m_Surface;
}

void TFramesForm::PBPaint(QPainter& painter) {
    EnsureSurface();
    painter.drawImage(0, 0, m_Surface);
}

void TFramesForm::DrawNow(const std::function<void(QPainter&)>& step) {
    EnsureSurface();
    QPainter painter(&m_Surface);
    step(painter);
    painter.end();
    m_PB->update();
}

void TFramesForm::DrawFrame(int i) {
    if (!ValidFrame(i)) return;
    DrawNow([this, i](QPainter& painter) { DrawFrameOn(painter, i); });
}

void TFramesForm::DrawMarker(const QString& text, int x, QColor colour, bool shortMarker) {
    DrawNow([&](QPainter& painter) { DrawMarkerOn(painter, text, x, colour, shortMarker); });
}

void TFramesForm::RenderAll(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), m_Surface.size()), ToQColor(kEditorSilver));
    // An error leaves the drawing where it stands: the curves drawn so far stay.
    try {
        const int height = m_PB->height();
        const TFramesEditorGeometry geometry = Geometry();
        // The curves go straight into the surface's pixels, as lines without their end points
        // like the grid's, so that a long block drawn by columns gives the same pixels.
        if (const TBlockList* blocks = m_Settings.Blocks) {
            std::vector<QPoint> points;
            for (const auto& block : *blocks) {
                if (DrawCurveByColumns(*block, geometry, height)) continue;
                block->GetCurve(m_View, 1.0, SpanOf(0), SpanOf(1), height, &m_Curve);
                const int c = m_Curve.Count();
                if (c == 0) continue;
                points.clear();
                points.emplace_back(0, m_Curve.Get(0));
                for (int j = 1; j < c; ++j)
                    points.emplace_back(geometry.CurvePointX(block->Duration, j, c),
                                        m_Curve.Get(j));
                DrawPixelPolyline(m_Surface, points.data(), static_cast<int>(points.size()),
                                  ToQColor(kCurveBlack).rgb());
            }
        }
        for (int i = 0; i < m_Frames.Count(); ++i) DrawFrameOn(painter, i);
    } catch (const std::exception& e) {
        ReportPaintError(QString::fromStdString(e.what()));
    }
}

bool TFramesForm::DrawCurveByColumns(const TBlock& block, const TFramesEditorGeometry& geometry,
                                     int height) {
    // Only a block of more samples than the area has pixel columns; the others are drawn point
    // by point.
    const int n = block.Count();
    if (n <= m_Surface.width() + 1) return false;
    const TCurveTransform transform =
        block.CurveTransform(m_View, 1.0, SpanOf(0), SpanOf(1), height);
    if (!transform.Monotone()) return false;
    // Point 0 starts at the left edge; point j lies at j / n of the block's duration.
    ColumnRunsOf(
        n, [&](int j) { return j == 0 ? 0 : geometry.CurvePointX(block.Duration, j, n); }, m_Runs);
    const std::int16_t* samples = block.Items();
    m_Corners.clear();
    AppendColumnCorners(
        m_Runs, [&](int k) { return transform.Row(samples[k]); },
        [&](int first, int last) { return transform.Rows(block.SampleRange(first, last)); },
        m_Corners);
    m_CornerPoints.resize(static_cast<qsizetype>(m_Corners.size()));
    for (std::size_t k = 0; k < m_Corners.size(); ++k)
        m_CornerPoints[static_cast<qsizetype>(k)] = QPoint(m_Corners[k].X, m_Corners[k].Y);
    DrawPixelPolyline(m_Surface, m_CornerPoints.constData(),
                      static_cast<int>(m_CornerPoints.size()), ToQColor(kCurveBlack).rgb());
    return true;
}

void TFramesForm::DrawFrameOn(QPainter& painter, int i) {
    const TFrame& frame = m_Frames.Frame(i);
    const QColor colour = ToQColor(FrameMarkerColor(i, frame));
    const QString text = QString::number(i);
    const int startX = TimeToX(frame.Span.Start);
    const int finishX = TimeToX(frame.Span.Finish);
    if (frame.Enabled) {
        DrawMarkerOn(painter, text, startX, colour, false);
        DrawMarkerOn(painter, text, finishX, colour, false);
    } else {
        DrawMarkerOn(painter, text, startX, ToQColor(kEditorSilver), false);
        DrawMarkerOn(painter, text, finishX, ToQColor(kEditorSilver), false);
        DrawMarkerOn(painter, text, startX, colour, true);
        DrawMarkerOn(painter, text, finishX, colour, true);
    }
}

void TFramesForm::DrawMarkerOn(QPainter& painter, const QString& text, int x, QColor colour,
                               bool shortMarker) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colour);
    // The line covers rows 0 .. length - 1.
    const int length = MarkerLength(m_PB->height(), shortMarker);
    if (length > 0) painter.drawLine(x, 0, x, length - 1);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(ToQColor(kEditorSilver));
    painter.drawText(MarkerTextLeft(x, metrics.horizontalAdvance(text)),
                     kMarkerTextTop + metrics.ascent(), text);
    painter.setBackgroundMode(Qt::TransparentMode);
}

void TFramesForm::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        TQuestions::Current().Message(this, QString::fromStdString(e.what()), TMsgStyle::Error,
                                      mbOK);
    }
}

void TFramesForm::ReportPaintError(const QString& message) {
    // Once until the frames or the view change, not at every repaint; shown after the paint.
    if (m_PaintErrorReported) return;
    m_PaintErrorReported = true;
    QTimer::singleShot(0, this, [this, message] {
        TQuestions::Current().Message(this, message, TMsgStyle::Error, mbOK);
    });
}
