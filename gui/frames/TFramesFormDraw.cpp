// TFramesForm: drawing the curves and the frame markers of the frames editor, on the window's
// canvas and as an immediate redraw of one frame.
#include "gui/frames/TFramesForm.h"

#include "core/frames/TFrameSet.h"
#include "core/frames/TFramesEditorGeometry.h"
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
        painter.setPen(ToQColor(kCurveBlack));
        if (const TBlockList* blocks = m_Settings.Blocks) {
            std::vector<QPoint> points;
            for (const auto& block : *blocks) {
                block->GetCurve(m_View, 1.0, SpanOf(0), SpanOf(1), height, &m_Curve);
                const int c = m_Curve.Count();
                if (c == 0) continue;
                points.clear();
                points.emplace_back(0, m_Curve.Get(0));
                for (int j = 1; j < c; ++j)
                    points.emplace_back(geometry.CurvePointX(block->Duration, j, c),
                                        m_Curve.Get(j));
                painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            }
        }
        for (int i = 0; i < m_Frames.Count(); ++i) DrawFrameOn(painter, i);
    } catch (const std::exception& e) {
        ReportPaintError(QString::fromStdString(e.what()));
    }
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
