// TFramesPicture: drawing the curves, the measured points and the frame markers of the frames
// editor, in full and as an immediate redraw of one frame or marker.
#include "gui/frames/TFramesPicture.h"

#include "core/boxes/TBoxView.h"
#include "core/frames/FrameMeasurePoints.h"
#include "core/frames/FrameSetFit.h"
#include "core/frames/TFrameSet.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/RgbColor.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

TFramesEditorGeometry GeometryOf(const TFramesScene& scene) {
    return SceneGeometry(scene);
}

bool ValidFrame(const TFramesScene& scene, int i) {
    return i >= 0 && i < scene.Frames->Count();
}

TFrameSpan SpanOf(const TFramesScene& scene, int i) {
    // A set of fewer than two frames (possible only without a painter) draws with empty windows.
    return ValidFrame(scene, i) ? scene.Frames->Frame(i).Span : TFrameSpan{};
}

} // namespace

TFramesEditorGeometry SceneGeometry(const TFramesScene& scene) {
    if (scene.Shown) return TFramesEditorGeometry(*scene.Shown, scene.Size.width());
    return TFramesEditorGeometry(scene.Frames->MaxTime(scene.Blocks), scene.Size.width());
}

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
            const TDisplayScale scale = BoxDisplayScale(*blocks);
            for (const auto& block : *blocks) DrawCurve(scene, *block, geometry, scale);
            for (const auto& block : *blocks) DrawMarks(painter, scene, *block, geometry, scale);
        }
        for (int i = 0; i < scene.Frames->Count(); ++i) DrawFrameOn(painter, scene, i);
    } catch (const std::exception& e) {
        if (m_PaintError) m_PaintError(QString::fromStdString(e.what()));
    }
}

void TFramesPicture::DrawCurve(const TFramesScene& scene, const TBlock& block,
                               const TFramesEditorGeometry& geometry, const TDisplayScale& scale) {
    const int height = scene.Size.height();
    const QRgb black = ToQColor(kCurveBlack).rgb();
    // Point 0 starts at the left edge of the whole axis; point j lies at j / n of the block's
    // duration. A zoomed axis draws the points on it and one on either side.
    const bool whole = geometry.First() == 0.0;
    const auto columnOf = [&](int j, int c) {
        return j == 0 && whole ? 0 : geometry.CurvePointX(block.Duration, j, c);
    };
    // A block of more samples than the area has pixel columns is drawn from the extremes of each
    // column's samples, when its view turns samples into rows in order; the others point by point,
    // each sample on the row GetCurve gives it.
    const int n = block.Count();
    const TFramesEditorGeometry::TPointRange shown = geometry.VisiblePoints(block.Duration, n);
    const int first = shown.First;
    const int count = shown.Last - shown.First + 1;
    if (count <= 0) return;
    const TCurveTransform transform =
        block.CurveTransform(scene.View, 1.0, SpanOf(scene, 0), SpanOf(scene, 1), height, scale);
    const std::int16_t* samples = block.Items();
    if (count > m_Surface.width() + 1 && transform.Monotone()) {
        m_Raster.TraceColumns(
            count, [&](int k) { return columnOf(first + k, n); },
            [&](int k) { return transform.Row(samples[first + k]); },
            [&](int a, int b) { return transform.Rows(block.SampleRange(first + a, first + b)); });
    } else {
        m_Raster.TracePoints(
            count, [&](int k) { return columnOf(first + k, n); },
            [&](int k) { return transform.Row(samples[first + k]); });
    }
    m_Raster.Draw(m_Surface, black);
}

namespace {

// Pixels: the half size of a cross, the least half length of a slope's line, and how far beyond
// the area the lines of the marks are clipped (the painter is given nothing farther out).
constexpr int kCrossArm = 3;
constexpr int kSlopeArm = 10;
constexpr double kClipMargin = 16;

// Where the marks of one block go: the block's time axis and rows as its curve has them, and the
// area they are drawn in.
struct TMarkPlace {
    const TFramesEditorGeometry& Geometry;
    const TBlock& Block;
    TCurveTransform Transform;
    QRectF Area; // the drawing area widened by kClipMargin

    std::optional<QPointF> Of(const TMeasurePoint& p) const {
        if (!p.Found()) return std::nullopt;
        const double row = ValueRow(Transform, Block.Scale / 4096.0, Block.Offset, p.Value);
        if (!std::isfinite(row)) return std::nullopt;
        return QPointF(Geometry.CurveTimeX(Block.Duration, p.Time, Block.Count()),
                       std::nearbyint(row));
    }
};

// The part of the segment a .. b inside area (Liang-Barsky); none when it misses it.
std::optional<QLineF> Clipped(QPointF a, QPointF b, const QRectF& area) {
    double low = 0, high = 1;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double from[2] = {a.x(), a.y()};
    const double lo[2] = {area.left(), area.top()};
    const double hi[2] = {area.right(), area.bottom()};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (from[k] < lo[k] || from[k] > hi[k]) return std::nullopt;
            continue;
        }
        double t1 = (lo[k] - from[k]) / d[k];
        double t2 = (hi[k] - from[k]) / d[k];
        if (t1 > t2) std::swap(t1, t2);
        low = std::max(low, t1);
        high = std::min(high, t2);
        if (low > high) return std::nullopt;
    }
    return QLineF(a + (b - a) * low, a + (b - a) * high);
}

void DrawLine(QPainter& painter, const TMarkPlace& place, const std::optional<QPointF>& a,
              const std::optional<QPointF>& b) {
    if (!a || !b) return;
    if (const auto line = Clipped(*a, *b, place.Area))
        painter.drawLine(line->p1().toPoint(), line->p2().toPoint());
}

void DrawCross(QPainter& painter, const TMarkPlace& place, const std::optional<QPointF>& p,
               bool upright) {
    if (!p || !place.Area.contains(*p)) return;
    const QPoint c = p->toPoint();
    const int x = c.x(), y = c.y();
    if (upright) {
        // The peak: a plus, its arms a pixel longer.
        painter.drawLine(x - kCrossArm - 1, y, x + kCrossArm + 1, y);
        painter.drawLine(x, y - kCrossArm - 1, x, y + kCrossArm + 1);
    } else {
        painter.drawLine(x - kCrossArm, y - kCrossArm, x + kCrossArm, y + kCrossArm);
        painter.drawLine(x - kCrossArm, y + kCrossArm, x + kCrossArm, y - kCrossArm);
    }
}

// The steepest run's line through its centre, at least kSlopeArm pixels to either side.
void DrawSlope(QPainter& painter, const TMarkPlace& place, const TMeasureSlope& slope) {
    const std::optional<QPointF> centre = place.Of(slope.Center);
    std::optional<QPointF> last = place.Of(slope.Last);
    if (!centre || !last) return;
    if (std::hypot(last->x() - centre->x(), last->y() - centre->y()) < kSlopeArm) {
        // Too short to see: the same line drawn longer, through the time kSlopeArm pixels on.
        const double ms = place.Geometry.XToTime(kSlopeArm) - place.Geometry.XToTime(0);
        last = place.Of({slope.Center.Time + ms, slope.Center.Value + slope.Slope * ms});
        if (!last) return;
    }
    DrawLine(painter, place, *centre - (*last - *centre), last);
}

// The fitted decay of a Tau frame over its window, as lines between some 200 points of it; nothing
// for a fit that is not ok.
void DrawFitCurve(QPainter& painter, const TMarkPlace& place, const TBlock& block,
                  const TFrameSet& frames, int k, const TMeasureOptions& options) {
    std::optional<TFrameFit> fit;
    try {
        fit = FitTauFrame(block, frames, k, options);
    } catch (const std::exception&) {
        return;
    }
    if (!fit || !fit->Window || fit->Result.Status != TFitStatus::Ok) return;
    const double dt = block.SampleInterval();
    const double first = fit->Window->First * dt, last = fit->Window->Last * dt;
    constexpr int kPoints = 200;
    std::optional<QPointF> before;
    for (int j = 0; j <= kPoints; ++j) {
        const double t = first + (last - first) * j / kPoints;
        const std::optional<QPointF> here = place.Of({t, FittedValue(fit->Result, t)});
        DrawLine(painter, place, before, here);
        before = here;
    }
}

} // namespace

void TFramesPicture::DrawMarks(QPainter& painter, const TFramesScene& scene, const TBlock& block,
                               const TFramesEditorGeometry& geometry, const TDisplayScale& scale) {
    if (block.Count() < 2 || !(block.Duration > 0)) return;
    const TFrameSet& frames = *scene.Frames;
    std::optional<TMarkPlace> place;
    for (int k = 2; k < frames.Count(); ++k) {
        const TFrame& frame = frames.Frame(k);
        if (!frame.Enabled || MeasureMarksOf(frame.Kind) == mmNone) continue;
        TMeasurePoints p;
        try {
            if (!place) {
                const QRectF area =
                    QRectF(QPointF(0, 0), QSizeF(scene.Size))
                        .adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin);
                place.emplace(
                    TMarkPlace{geometry, block,
                               block.CurveTransform(scene.View, 1.0, SpanOf(scene, 0),
                                                    SpanOf(scene, 1), scene.Size.height(), scale),
                               area});
            }
            p = MeasurePoints(block, frames, k, scene.Measure);
        } catch (const std::exception&) {
            // A baseline that cannot be measured marks nothing; the curves report it.
            continue;
        }
        painter.setPen(ToQColor(FrameMarkerColor(k, frame)));
        const TMarkPlace& at = *place;
        const TMeasureMarkShapes shapes = MeasureMarkShapes(p);
        for (const TMeasurePoint& point : shapes.Crosses)
            DrawCross(painter, at, at.Of(point), false);
        for (const auto& line : shapes.Lines)
            DrawLine(painter, at, at.Of(line.From), at.Of(line.To));
        for (const TMeasureSlope& slope : shapes.Slopes) DrawSlope(painter, at, slope);
        if (p.Marks & mmFitCurve) DrawFitCurve(painter, at, block, frames, k, scene.Measure);
        if (shapes.Peak) DrawCross(painter, at, at.Of(p.Peak), true);
    }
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
