// TSweepView: the layout, drawing, zoom, pan and frame dragging of the sweep window's drawing.
#include "gui/sweep/TSweepView.h"

#include "core/export/PlotTicks.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/RgbColor.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

constexpr int kTickLength = 4; // pixels
// Between the plot area and an axis line, and between a tick and its text. Pixels.
constexpr int kAxisGap = 3;
constexpr int kTextGap = 3;
// The least room a tick takes along an axis, in pixels.
constexpr int kYTickSpacing = 40;
constexpr int kXTickExtra = 24; // beside the width of the widest text
constexpr int kRightRoom = 12;  // pixels right of the plot area
// The opacity of a frame's band (0 .. 255): light enough for the curves to show through.
constexpr int kBandAlpha = 48;
// Half the size of a mark's cross, pixels.
constexpr int kMarkCross = 4;

QString TickText(double value, double step) {
    return QString::fromStdString(
        PlotTickText(value, step, QLocale().decimalPoint().toStdString()));
}

int WidestText(const QFontMetrics& fm, const std::vector<double>& ticks, double step) {
    int widest = 0;
    for (double v : ticks) widest = std::max(widest, fm.horizontalAdvance(TickText(v, step)));
    return widest;
}

// The nearest whole pixel of a position, kept far inside the integers so that a point far off the
// area stays a point far off it.
int Pixel(double x) {
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined. Adding 0.5 and taking the floor rounds halves upwards on both sides of zero: 2.5
    // gives 3 and -1.5 gives -1, so neighbouring positions keep even spacing across the area's
    // edge.
    return static_cast<int>(std::clamp(std::floor(x + 0.5), -1e8, 1e8));
}

} // namespace

TSweepView::TSweepView(QWidget* parent) : QWidget(parent) {
    // Qt does not erase the background before a paint, which is fine because Render fills the
    // whole image first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held, for the readout and for the cursor that changes over
    // the bands.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setMinimumSize(160, 120);
    // The right button zooms; its click opens the window's menu (ContextMenuAt).
    setContextMenuPolicy(Qt::PreventContextMenu);
}

TSweepView::~TSweepView() = default;

// The scene holds pointers to its blocks and frames, which later paints and mouse events read, so
// they must stay valid until another scene replaces them. A scene set without fit keeps the range
// on show, but the zoom limits still follow the new block; the first scene is fitted in any case,
// as there is no range to keep.
void TSweepView::SetScene(TSweepScene scene, bool fit) {
    m_Scene = std::move(scene);
    // A dragged frame that the new scene lacks would leave m_DragHit with an index past the end,
    // and the release would report a move of a frame that is gone.
    if (m_Drag == TDrag::Band && (!m_Scene.Frames || m_DragHit.Frame >= m_Scene.Frames->Count()))
        EndDrag(false);
    m_PaintErrorReported = false;
    m_PaintError.clear();
    if (fit || !m_HasRange) {
        Fit();
        return;
    }
    SetLimitsFor(m_Scene.Block, ValueExtent());
    Changed();
}

// Frame 0 supplies the baseline window and frame 1 the normalisation window, as in DrawCurve; a
// frame that is not there is replaced by a default span. A block that cannot be measured gives -1
// .. 1, so the axis can still be laid out and the failure is left for the paint to report.
TSweepSpan TSweepView::ValueExtent() const {
    if (!m_Scene.Block || !m_Scene.Frames) return {-1.0, 1.0};
    const TFrameSet& frames = *m_Scene.Frames;
    try {
        const TFrameSpan base = frames.Count() > 0 ? frames.Frame(0).Span : TFrameSpan{};
        const TFrameSpan norm = frames.Count() > 1 ? frames.Frame(1).Span : TFrameSpan{};
        return TSweepScale::Of(*m_Scene.Block, m_Scene.View, base, norm).Extent(*m_Scene.Block);
    } catch (const std::exception&) {
        return {-1.0, 1.0};
    }
}

// For 1001 samples over a duration of 100 the sample interval is 0.1, so the time on show is
// limited to 0.4 .. 100000. Where the block or the extent gives no usable size, the defaults of
// TSweepLimits stay in force.
void TSweepView::SetLimitsFor(const TBlock* block, TSweepSpan valueExtent) {
    TSweepLimits limits;
    if (block && block->Count() >= 2 && block->Duration > 0.0) {
        // Four sample intervals at the least: a line of the curve is never longer than a quarter
        // of the area, however far it is zoomed.
        limits.MinTime = 4.0 * block->Duration / (block->Count() - 1);
        limits.MaxTime = 1000.0 * block->Duration;
    } else if (block && block->Duration > 0.0) {
        limits.MaxTime = 1000.0 * block->Duration;
    }
    const double spread = valueExtent.Size();
    if (spread > 0.0 && std::isfinite(spread)) {
        limits.MinValue = spread * 1e-6;
        limits.MaxValue = spread * 1e6;
    }
    m_Range.SetLimits(limits);
}

// Shows the sweep from time 0 to its duration and the whole extent of its values. Clearing
// m_LeastLeft lets the next layout choose the left margin from the new texts alone, instead of
// keeping the widest one met while zooming.
void TSweepView::Fit() {
    m_LeastLeft = 0;
    const TBlock* block = m_Scene.Block;
    const TSweepSpan values = ValueExtent();
    SetLimitsFor(block, values);
    const double duration = block && block->Duration > 0.0 ? block->Duration : 1.0;
    m_Range.SetTime({0.0, duration});
    m_Range.SetValue(values);
    m_HasRange = true;
    Changed();
}

// Setting m_HasRange makes a later SetScene without fit keep this range rather than replace it.
void TSweepView::SetRange(TSweepSpan time, TSweepSpan value) {
    m_Range.SetTime(time);
    m_Range.SetValue(value);
    m_HasRange = true;
    Changed();
}

// The ticks, and through their texts the left margin, depend on the range, so a change of range
// makes the cached layout stale. The layout is marked before the signal goes out, so a receiver
// that asks for PlotArea or Mapping gets the new one.
void TSweepView::Changed() {
    m_LayoutValid = false;
    update();
    emit RangeChanged();
}

void TSweepView::ZoomTimeAt(double factor, int x) {
    const QRect area = PlotArea();
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    // A mouse outside the area zooms about the nearest edge: with the area's left at 60, a mouse
    // at 30 counts as column 0.
    const int column = std::clamp(x - area.left(), 0, area.width() - 1);
    m_Range.ZoomTime(factor, map.TimeAt(column));
    Changed();
}

void TSweepView::ZoomValueAt(double factor, int y) {
    const QRect area = PlotArea();
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    const int row = std::clamp(y - area.top(), 0, area.height() - 1);
    m_Range.ZoomValue(factor, map.ValueAt(row));
    Changed();
}

// Time and value have opposite signs because rows grow downwards while values grow upwards:
// dragging down brings higher values into sight.
void TSweepView::PanBy(int dx, int dy) {
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    // The picture follows the mouse: dragged right, earlier times come into sight.
    m_Range.Pan(-dx * map.TimePerPixel(), dy * map.ValuePerPixel());
    Changed();
}

// Each direction is zoomed on its own, when the rectangle is at least kLeastRubber long in it, so
// a wide, flat rectangle changes the time range and leaves the values alone. The mapping is a copy
// taken before either range is set, so setting the time does not disturb the conversion of the
// rows. The rectangle's bottom gives the low value.
void TSweepView::ZoomToRect(const QRect& rect) {
    const QRect area = PlotArea();
    const TSweepMapping map = Mapping();
    const QRect r = rect.normalized().intersected(area);
    if (!map.Usable() || r.isEmpty()) return;
    const bool alongTime = r.width() >= kLeastRubber;
    const bool alongValue = r.height() >= kLeastRubber;
    if (!alongTime && !alongValue) return;
    if (alongTime)
        m_Range.SetTime({map.TimeAt(r.left() - area.left()), map.TimeAt(r.right() - area.left())});
    if (alongValue)
        m_Range.SetValue({map.ValueAt(r.bottom() - area.top()), map.ValueAt(r.top() - area.top())});
    Changed();
}

// Computes the layout on first use after a change and caches it. The order matters: the height
// decides the value ticks, the widest of their texts decides the left margin, and what is left of
// the width decides the time ticks. The returned reference is to the cached member, which a later
// call may overwrite, so code that changes the range should copy what it needs first.
const TSweepView::TLayout& TSweepView::Layout() const {
    if (m_LayoutValid && m_Layout.Area.isValid()) return m_Layout;
    TLayout layout;
    const QFontMetrics fm(font());
    const int line = fm.height();
    const TSweepSpan time = m_Range.Time();
    const TSweepSpan value = m_Range.Value();
    // The text of a tick at the very top is centred on its row, so half a line of it stands above
    // the area.
    const int top = std::max(8, line / 2 + 2);
    const int bottom =
        kAxisGap + kTickLength + kTextGap + line + (m_Scene.TimeUnit.isEmpty() ? 0 : line) + 4;

    // The value axis first: its texts decide the room on the left.
    const int height = std::max(2, this->height() - top - bottom);
    // A height of 300 pixels asks for 300 / 40 = 7 ticks; a very low view still asks for 2.
    layout.YTicks = PlotTicks(value.Low, value.High, std::max(2, height / kYTickSpacing));
    layout.YStep = PlotTickStep(layout.YTicks);
    // The room on the left only grows while the view is zoomed and panned, so that the time axis
    // does not shift under the mouse as the value texts change; a fit starts it afresh.
    const int left = std::max(m_LeastLeft, 4 + (m_Scene.ValueUnit.isEmpty() ? 0 : line + 2) +
                                               WidestText(fm, layout.YTicks, layout.YStep) +
                                               kTextGap + kTickLength + kAxisGap);
    m_LeastLeft = left;

    // The time axis: as many ticks as texts of the widest kind fit side by side.
    const int sample = std::max(fm.horizontalAdvance(TickText(time.Low, time.Size())),
                                fm.horizontalAdvance(TickText(time.High, time.Size())));
    // A fixed room on the right: the last tick's text keeps inside the view instead.
    const int right = kRightRoom;
    const int width = std::max(2, this->width() - left - right);
    // The tick step is not known yet, so the width of a text is estimated from the two ends of the
    // range. With texts 40 pixels wide, 600 pixels ask for 600 / 64 = 9 ticks.
    layout.XTicks = PlotTicks(time.Low, time.High, std::max(2, width / (sample + kXTickExtra)));
    layout.XStep = PlotTickStep(layout.XTicks);
    // At least 2 pixels each way keep the rectangle valid when the margins take up the whole
    // widget.
    layout.Area = QRect(left, top, std::max(2, this->width() - left - right),
                        std::max(2, this->height() - top - bottom));
    m_Layout = std::move(layout);
    m_LayoutValid = true;
    return m_Layout;
}

QRect TSweepView::PlotArea() const {
    return Layout().Area;
}

TSweepMapping TSweepView::Mapping() const {
    const QRect area = PlotArea();
    return {m_Range.Time(), m_Range.Value(), area.width(), area.height()};
}

// While a band is dragged its span lives in m_DragSpan and the scene's frames stay as they were.
// Drawing and hit testing of the bands go through here and follow the mouse, while the curves and
// marks read the stored frames and so keep their baseline until the move is taken over.
TFrameSpan TSweepView::ShownSpan(int index) const {
    if (m_Drag == TDrag::Band && m_DragHit.Frame == index) return m_DragSpan;
    if (!m_Scene.Frames || index < 0 || index >= m_Scene.Frames->Count()) return {};
    return m_Scene.Frames->Frame(index).Span;
}

// Looks for an edge within reach and for a band around the point in one pass. An edge wins over an
// inside, so that a band lying within another one can still be resized. A point outside the plot
// area hits nothing.
TBandHit TSweepView::BandAt(QPoint p) const {
    const QRect area = PlotArea();
    if (!m_Scene.Frames || !area.contains(p)) return {};
    const TSweepMapping map = Mapping();
    const double x = p.x() - area.left();
    TBandHit edge;
    double nearest = kEdgeGrab + 0.5;
    TBandHit inside;
    double narrowest = 0.0;
    for (int k = 0; k < m_Scene.Frames->Count(); ++k) {
        const TFrameSpan span = ShownSpan(k);
        const double x0 = map.Column(span.Start);
        const double x1 = map.Column(span.Finish);
        const double d0 = std::fabs(x - x0);
        const double d1 = std::fabs(x - x1);
        // Of a band too narrow to tell its edges apart, the edge on the mouse's side.
        const bool finish = d1 < d0 || (d1 == d0 && x >= x1);
        const double d = finish ? d1 : d0;
        // On equal distance the later frame wins, which is also the one drawn on top.
        if (d <= nearest) {
            nearest = d;
            edge = {k, finish ? TBandPart::Finish : TBandPart::Start};
        }
        // The narrowest band around the point wins, or a small window nested in a large one could
        // not be picked up: at column 50, a band over 40 .. 80 is taken before one over 10 .. 200.
        if (x > x0 && x < x1 && (inside.Frame < 0 || x1 - x0 <= narrowest)) {
            narrowest = x1 - x0;
            inside = {k, TBandPart::Whole};
        }
    }
    return edge.Frame >= 0 ? edge : inside;
}

// Replaces the sources of frame marks and leaves the block mark sources alone. An empty source
// just clears the list, since AddMarkSource drops it.
void TSweepView::SetMarkSource(TSweepMarkSource source) {
    m_MarkSources.clear();
    AddMarkSource(std::move(source));
}

void TSweepView::AddMarkSource(TSweepMarkSource source) {
    if (source) m_MarkSources.push_back(std::move(source));
    update();
}

void TSweepView::AddBlockMarkSource(TSweepBlockMarkSource source) {
    if (source) m_BlockMarkSources.push_back(std::move(source));
    update();
}

// Gives no time once the mouse has left the view, or while it is over the axes.
std::optional<double> TSweepView::MouseTime() const {
    const QRect area = PlotArea();
    const TSweepMapping map = Mapping();
    if (!m_MousePos || !area.contains(*m_MousePos) || !map.Usable()) return std::nullopt;
    return map.TimeAt(m_MousePos->x() - area.left());
}

QImage TSweepView::Picture() {
    QImage image(size(), QImage::Format_RGB32);
    Render(image);
    return image;
}

// The order of drawing decides what covers what: grid lines, band shading and edges, overlays, the
// average, the sweep itself, marks, and the frame numbers on top. The clip keeps the painter's
// part of this inside the plot area; DrawCurve writes to the image directly and is not bound by
// it.
void TSweepView::Render(QImage& image) {
    if (image.isNull()) return;
    const TLayout& layout = Layout();
    const QRect area = layout.Area;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(image.rect(), palette().color(QPalette::Window));
    painter.fillRect(area, ColorField);
    painter.setClipRect(area);
    DrawGridLines(painter, layout);
    DrawBands(painter, layout, false);
    QString error;
    // Each curve is caught on its own, so that one that fails does not take the others or the axes
    // with it. An overlay or average that fails is left out silently; the message of the sweep
    // itself is kept.
    const auto draw = [&](const TBlock* block, QColor colour, bool shown) {
        if (!block) return;
        try {
            DrawCurve(image, layout, *block, colour);
        } catch (const std::exception& e) {
            if (shown) error = QString::fromStdString(e.what());
        }
    };
    for (const TBlock* overlay : m_Scene.Overlays) draw(overlay, ColorOverlay, false);
    draw(m_Scene.Average, ColorAverage, false);
    draw(m_Scene.Block, ColorData, true);
    DrawMarks(painter, layout);
    DrawBands(painter, layout, true);
    painter.setClipping(false);
    DrawAxes(painter, layout);
    // Drawn after the clip is lifted, so the rectangle stays visible where it is dragged out over
    // the axes.
    if (m_Drag == TDrag::Rubber && !m_Rubber.isNull()) {
        QPen pen(ColorData, 1, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_Rubber.normalized().adjusted(0, 0, -1, -1));
    }
    painter.end();
    // A paint that succeeds clears the message but not m_PaintErrorReported, so an error that
    // comes and goes within one scene is signalled once.
    if (error.isEmpty()) {
        m_PaintError.clear();
    } else {
        NotePaintError(error);
    }
}

// The view may repaint many times with the same failing scene, so the message is stored each time
// but the signal goes out once until SetScene arms it again. With this as the timer's context, the
// call is dropped if the view is destroyed first.
void TSweepView::NotePaintError(const QString& message) {
    m_PaintError = message;
    if (m_PaintErrorReported) return;
    m_PaintErrorReported = true;
    // From the event loop, so that whatever shows it does not run inside the paint.
    QTimer::singleShot(0, this, [this, message] { emit PaintFailed(message); });
}

// Each block gets a scale of its own, measured over its own baseline window, while the value range
// on show is common to them all. That is how overlays with different baselines come to lie over
// each other in the linearised and normalised views. The points are traced into m_Raster in
// coordinates of the plot area and then written straight into the image's memory.
void TSweepView::DrawCurve(QImage& image, const TLayout& layout, const TBlock& block,
                           QColor colour) {
    const int n = block.Count();
    const QRect area = layout.Area;
    const TSweepMapping map = Mapping();
    if (n == 0 || !map.Usable() || !m_Scene.Frames) return;
    // The pixels are written as 32-bit words, so an image of another format is left untouched.
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return;
    const TFrameSet& frames = *m_Scene.Frames;
    const TFrameSpan base = frames.Count() > 0 ? frames.Frame(0).Span : TFrameSpan{};
    const TFrameSpan norm = frames.Count() > 1 ? frames.Frame(1).Span : TFrameSpan{};
    const TSweepScale scale = TSweepScale::Of(block, m_Scene.View, base, norm);
    const TCurveTransform transform = scale.Transform(map.Value, area.height());
    const std::int16_t* samples = block.Items();
    const int width = area.width();

    if (n == 1) {
        // A single sample cannot be laid along the time axis: its row is drawn across the area.
        const int row = transform.Row(samples[0]);
        // The end point of a line is not drawn, so the second point is put at column width, one
        // past the area, for the line to cover the last column.
        m_Raster.TracePoints(
            2, [&](int k) { return k == 0 ? 0 : width; }, [&](int) { return row; });
    } else {
        // The samples on show and those just outside, so that the curve reaches the area's edges
        // (the lines beyond them are clipped): the one at or before the first time, and past the
        // last time one more than the one at or after it, so that the last column is a line's.
        const TSweepSpan time = map.Time;
        // The first sample lies at time 0 and the last at the full duration, so n samples have n -
        // 1 intervals: 1001 samples over 500 are 0.5 apart.
        const double dt = block.Duration > 0.0 ? block.Duration / (n - 1) : 0.0;
        int first = 0;
        int last = n - 1;
        if (dt > 0.0) {
            // With samples 0.5 apart and times 10.2 .. 20.2 on show, first is floor(20.4) = 20 and
            // last is ceil(40.4) + 1 = 42. Without a usable interval all the samples are kept.
            if (time.Low > 0.0)
                first = static_cast<int>(std::min<double>(n - 1, std::floor(time.Low / dt)));
            if (time.High < block.Duration)
                last = static_cast<int>(
                    std::clamp(std::ceil(time.High / dt) + 1.0, 0.0, static_cast<double>(n - 1)));
        }
        const int count = last - first + 1;
        // Happens when the range on show lies wholly beyond either end of the sweep. Going on
        // would draw the points m_Raster still holds from the curve before.
        if (count < 2) return;
        // The low end of the time range falls on column 0 and the high end on column width - 1,
        // hence one less than the width.
        const double perMs = (width - 1) / time.Size();
        const double t0 = time.Low;
        const auto columnOf = [&](int k) { return Pixel(((first + k) * dt - t0) * perMs); };
        const auto rowOf = [&](int k) { return transform.Row(samples[first + k]); };
        // The callbacks count samples from first, not from the start of the block. The last one
        // answers for a whole run of samples with the rows of its smallest and largest value, so a
        // short spike within a run still counts.
        m_Raster.Trace(count, width, transform.Monotone(), columnOf, rowOf, [&](int a, int b) {
            return transform.Rows(block.SampleRange(first + a, first + b));
        });
    }
    // The image's line length is in bytes, while the pointer below steps in whole pixels of 4
    // bytes.
    const auto stride = static_cast<int>(image.bytesPerLine() / 4);
    quint32* origin = reinterpret_cast<quint32*>(image.bits()) +
                      static_cast<std::ptrdiff_t>(area.top()) * stride + area.left();
    const QRgb c = colour.rgb();
    const quint32 pixel = qRgba(qRed(c), qGreen(c), qBlue(c), 255);
    m_Raster.Draw(origin, stride, width, area.height(), pixel);
    // The polyline's end point, which its lines leave out: the sweep's last sample when it is in
    // sight.
    const int count = m_Raster.Count();
    if (count >= 2) {
        const QPoint end = m_Raster.Points()[count - 1];
        // This write goes past the painter and its clip, so the point must be checked against the
        // area first; one outside would land in another row or outside the image.
        if (end != m_Raster.Points()[count - 2] && end.x() >= 0 && end.x() < width &&
            end.y() >= 0 && end.y() < area.height())
            origin[static_cast<std::ptrdiff_t>(end.y()) * stride + end.x()] = pixel;
    }
}

// Positions are rounded exactly as in DrawAxes, so each grid line meets its tick.
void TSweepView::DrawGridLines(QPainter& painter, const TLayout& layout) const {
    const QRect area = layout.Area;
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    painter.setPen(QPen(ColorGridLines, 1));
    for (double v : layout.XTicks) {
        const int x = area.left() + Pixel(map.Column(v));
        painter.drawLine(x, area.top(), x, area.bottom());
    }
    for (double v : layout.YTicks) {
        const int y = area.top() + Pixel(map.Row(v));
        painter.drawLine(area.left(), y, area.right(), y);
    }
}

// Called twice per paint: before the curves for the shading and edges, which must lie under them,
// and after them for the numbers, which must stay readable.
void TSweepView::DrawBands(QPainter& painter, const TLayout& layout, bool labels) const {
    if (!m_Scene.Frames) return;
    const QRect area = layout.Area;
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    const QFontMetrics fm(font());
    painter.setFont(font());
    std::vector<QRect> placed; // the labels drawn so far
    for (int k = 0; k < m_Scene.Frames->Count(); ++k) {
        const TFrame& frame = m_Scene.Frames->Frame(k);
        const TFrameSpan span = ShownSpan(k);
        const double x0 = area.left() + map.Column(span.Start);
        const double x1 = area.left() + map.Column(span.Finish);
        // Skips bands wholly out of sight. The negated comparison also turns away positions that
        // are not numbers, for which a plain x1 < x0 would be false.
        if (x1 < area.left() - 1 || x0 > area.right() + 1 || !(x1 >= x0)) continue;
        const QColor colour = ToQColor(FrameMarkerColor(k, frame));
        // An end out of sight is pulled in to one pixel outside the area, which keeps the filled
        // rectangle small however far the view is zoomed.
        const int left = Pixel(std::max<double>(x0, area.left() - 1));
        const int right = Pixel(std::min<double>(x1, area.right() + 1));
        if (labels) {
            // The frame's number at the top of the visible part of its band, below the numbers
            // of earlier frames that would hide it (nested or overlapping windows).
            const QString text = QString::number(k);
            const int w = fm.horizontalAdvance(text);
            const int centre = (std::max(left, area.left()) + std::min(right, area.right())) / 2;
            QRect box(centre - w / 2 - 1, area.top() + 1, w + 2, fm.height());
            // Moving below one number can bring the box onto another, so the search repeats until
            // a pass moves nothing. The box moves only downwards, so the loop ends, at the latest
            // at the area's bottom: with numbers in rows 1 .. 15 and 16 .. 30, a third goes from 1
            // to 16 and then to 31.
            for (bool moved = true; moved && box.bottom() < area.bottom();) {
                moved = false;
                for (const QRect& other : placed)
                    if (other.intersects(box)) {
                        box.moveTop(other.bottom() + 1);
                        moved = true;
                    }
            }
            placed.push_back(box);
            painter.setPen(colour);
            painter.drawText(box, Qt::AlignCenter, text);
            continue;
        }
        // A frame that is on is shaded; one that is off shows its edges alone, dashed.
        if (frame.Enabled) {
            QColor fill = colour;
            fill.setAlpha(kBandAlpha);
            painter.fillRect(QRect(QPoint(left, area.top()), QPoint(right, area.bottom())), fill);
        }
        painter.setPen(QPen(colour, 1, frame.Enabled ? Qt::SolidLine : Qt::DashLine));
        for (const double x : {x0, x1})
            if (x >= area.left() && x <= area.right())
                painter.drawLine(Pixel(x), area.top(), Pixel(x), area.bottom());
    }
}

// Marks come as times and physical values. Each is turned back into raw counts and put through the
// view's own scale, so that it lies on the curve in the linearised and normalised views too. A
// Scale of 0 has no way back to counts, so nothing is drawn then.
void TSweepView::DrawMarks(QPainter& painter, const TLayout& layout) const {
    const TBlock* block = m_Scene.Block;
    if ((m_MarkSources.empty() && m_BlockMarkSources.empty()) || !block || !m_Scene.Frames ||
        block->Scale == 0.0)
        return;
    const TFrameSet& frames = *m_Scene.Frames;
    const QRect area = layout.Area;
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    TSweepScale scale;
    try {
        scale = TSweepScale::Of(*block, m_Scene.View,
                                frames.Count() > 0 ? frames.Frame(0).Span : TFrameSpan{},
                                frames.Count() > 1 ? frames.Frame(1).Span : TFrameSpan{});
    } catch (const std::exception&) {
        return;
    }
    // A physical value as the view draws the sample of that value.
    const auto at = [&](const TSweepPoint& p, QPointF& out) {
        // The inverse of the real view's scale: with a Scale of 10 and an Offset of -5, the value
        // 0 is (0 + 5) x 4096 / 10 = 2048 counts.
        const double raw = (p.Value - block->Offset) * 4096.0 / block->Scale;
        const double x = area.left() + map.Column(p.Time);
        const double y = area.top() + map.Row(scale.ValueOf(raw));
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        // Zoomed in far, a mark may lie a huge distance off the area; the limit keeps its
        // coordinates within what the painter and the later conversion to whole pixels can take.
        out = QPointF(std::clamp(x, -1e6, 1e6), std::clamp(y, -1e6, 1e6));
        return true;
    };
    const auto draw = [&](const TSweepMarks& marks, QColor colour) {
        painter.setPen(QPen(colour, 1));
        // A point that cannot be placed ends the run, and the next one starts a new run, so the
        // line shows a gap there instead of a stroke across it. A run of a single point draws
        // nothing.
        for (const auto& line : marks.Lines) {
            QPolygonF run;
            for (const TSweepPoint& p : line) {
                QPointF q;
                if (at(p, q)) {
                    run << q;
                } else {
                    if (run.size() >= 2) painter.drawPolyline(run);
                    run.clear();
                }
            }
            if (run.size() >= 2) painter.drawPolyline(run);
        }
        for (const TSweepPoint& p : marks.Points) {
            QPointF q;
            if (!at(p, q)) continue;
            const QPoint c(Pixel(q.x()), Pixel(q.y()));
            painter.drawLine(c - QPoint(kMarkCross, kMarkCross),
                             c + QPoint(kMarkCross, kMarkCross));
            painter.drawLine(c + QPoint(-kMarkCross, kMarkCross),
                             c + QPoint(kMarkCross, -kMarkCross));
        }
    };
    // Frames 0 and 1 are the baseline and normalisation windows, so frame marks start at frame 2.
    // They take the colour of their frame, and a source that throws loses its marks for that frame
    // alone.
    for (int k = 2; k < frames.Count(); ++k) {
        const TFrame& frame = frames.Frame(k);
        if (!frame.Enabled) continue;
        for (const TSweepMarkSource& source : m_MarkSources) {
            TSweepMarks marks;
            try {
                marks = source(*block, frames, k);
            } catch (const std::exception&) {
                continue;
            }
            if (!marks.Empty()) draw(marks, ToQColor(FrameMarkerColor(k, frame)));
        }
    }
    // These sources are asked once for the whole block, not per frame, and each set brings its own
    // colour.
    for (const TSweepBlockMarkSource& source : m_BlockMarkSources) {
        std::vector<TSweepBlockMarks> sets;
        try {
            sets = source(*block);
        } catch (const std::exception&) {
            continue;
        }
        for (const TSweepBlockMarks& set : sets)
            if (!set.Marks.Empty()) draw(set.Marks, set.Colour);
    }
}

void TSweepView::DrawAxes(QPainter& painter, const TLayout& layout) const {
    const QRect area = layout.Area;
    const TSweepMapping map = Mapping();
    if (!map.Usable()) return;
    const QFontMetrics fm(font());
    const int line = fm.height();
    painter.setFont(font());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));

    // The axis lines stand kAxisGap outside the plot area, along its left and bottom edges.
    const int axisX = area.left() - kAxisGap;
    const int axisY = area.bottom() + kAxisGap;
    painter.drawLine(axisX, area.top(), axisX, axisY);
    painter.drawLine(axisX, axisY, area.right(), axisY);
    for (double v : layout.YTicks) {
        const int row = area.top() + Pixel(map.Row(v));
        painter.drawLine(axisX - kTickLength, row, axisX, row);
        // The box ends kTextGap short of the tick and the text is aligned to its right, so the
        // numbers line up along the axis whatever their width.
        const QRect box(0, row - line / 2, axisX - kTickLength - kTextGap, line);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, TickText(v, layout.YStep));
    }
    for (double v : layout.XTicks) {
        const int column = area.left() + Pixel(map.Column(v));
        painter.drawLine(column, axisY, column, axisY + kTickLength);
        const QString text = TickText(v, layout.XStep);
        const int w = fm.horizontalAdvance(text);
        // A text that would run out on the right is moved left instead: in a view 500 wide, a text
        // of 40 at column 490 would start at 469 and is put at 458.
        const int textLeft = std::min(column - w / 2 - 1, width() - w - 2);
        painter.drawText(QRect(textLeft, axisY + kTickLength + kTextGap, w + 2, line),
                         Qt::AlignCenter, text);
    }
    // The units: the time's under the middle of the time axis, the value's turned up along the
    // value axis.
    if (!m_Scene.TimeUnit.isEmpty()) {
        const int top = axisY + kTickLength + kTextGap + line;
        painter.drawText(QRect(area.left(), top, area.width(), line), Qt::AlignCenter,
                         m_Scene.TimeUnit);
    }
    if (!m_Scene.ValueUnit.isEmpty()) {
        painter.save();
        // The origin moves to the left edge at the area's middle before the turn, so after it the
        // x axis runs up the view, and a box from -span / 2 is centred on the value axis.
        painter.translate(2, area.center().y());
        painter.rotate(-90);
        const int span = std::max(area.height(), fm.horizontalAdvance(m_Scene.ValueUnit));
        painter.drawText(QRect(-span / 2, 0, span, line), Qt::AlignCenter, m_Scene.ValueUnit);
        painter.restore();
    }
}

// The whole picture is rendered off screen, and just the exposed part is copied to the widget. The
// surface is kept between paints and made anew when the size changes.
void TSweepView::paintEvent(QPaintEvent* event) {
    if (m_Surface.size() != size()) m_Surface = QImage(size(), QImage::Format_RGB32);
    if (m_Surface.isNull()) return;
    Render(m_Surface);
    QPainter screen(this);
    screen.drawImage(event->rect().topLeft(), m_Surface, event->rect());
}

void TSweepView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_LayoutValid = false;
}

// The first button pressed owns the drag; further presses are ignored until it ends. The rubber
// band is tested before the bands, so Ctrl with the left button zooms even over a frame, and a
// left press that hits no band pans.
void TSweepView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    event->accept();
    if (m_Drag != TDrag::None) return;
    m_PressPos = p;
    m_PressRange = m_Range;
    // The drag keeps to the scale at the press: the left margin may grow while the view is panned,
    // and a scale read afresh on each move would make the picture slip under the mouse.
    m_PressMapping = Mapping();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && ctrl)) {
        m_Drag = TDrag::Rubber;
        m_Rubber = QRect(p, p);
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        m_Drag = TDrag::Pan;
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    const TBandHit hit = BandAt(p);
    if (hit.Frame >= 0) {
        m_Drag = TDrag::Band;
        m_DragHit = hit;
        // Both spans start out equal, so a release without a move is recognised as no change.
        m_PressSpan = m_DragSpan = m_Scene.Frames->Frame(hit.Frame).Span;
        return;
    }
    if (PlotArea().contains(p)) {
        m_Drag = TDrag::Pan;
        setCursor(Qt::ClosedHandCursor);
    }
}

void TSweepView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    event->accept();
    m_MousePos = p;
    const QRect area = PlotArea();
    const TSweepMapping map = Mapping();
    if (area.contains(p) && map.Usable()) {
        emit Readout(true, map.TimeAt(p.x() - area.left()), map.ValueAt(p.y() - area.top()));
        m_ReadoutShown = true;
    } else if (m_ReadoutShown) {
        emit Readout(false, 0.0, 0.0);
        m_ReadoutShown = false;
    }
    switch (m_Drag) {
    case TDrag::None:
        UpdateCursor(p);
        return;
    case TDrag::Pan: {
        // From the range at the press, so that the steps do not add up rounding.
        m_Range = m_PressRange;
        const QPoint d = p - m_PressPos;
        m_Range.Pan(-d.x() * m_PressMapping.TimePerPixel(), d.y() * m_PressMapping.ValuePerPixel());
        Changed();
        return;
    }
    case TDrag::Rubber:
        m_Rubber = QRect(m_PressPos, p);
        update();
        return;
    case TDrag::Band: {
        const double shift = (p.x() - m_PressPos.x()) * m_PressMapping.TimePerPixel();
        // Each move starts again from the span at the press, so an edge taken across the other one
        // and back ends up where it was. With 0.5 per pixel, a move of 20 pixels shifts it by 10.
        TFrameSpan span = m_PressSpan;
        switch (m_DragHit.Part) {
        case TBandPart::Whole:
            span = {span.Start + shift, span.Finish + shift};
            break;
        case TBandPart::Start:
            span.Start += shift;
            break;
        case TBandPart::Finish:
            span.Finish += shift;
            break;
        case TBandPart::None:
            break;
        }
        // An edge dragged past the other one becomes the other end.
        if (span.Finish < span.Start) std::swap(span.Start, span.Finish);
        m_DragSpan = span;
        update();
        return;
    }
    }
}

// What the signals need is copied out first, because EndDrag clears the drag's state. The signals
// go out after it, so a receiver that sets a new scene or range finds no drag under way.
void TSweepView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const QPoint p = event->position().toPoint();
    switch (m_Drag) {
    case TDrag::None:
        return;
    case TDrag::Pan:
        EndDrag(true);
        break;
    case TDrag::Rubber: {
        const QRect rect(m_PressPos, p);
        const bool click = std::abs(p.x() - m_PressPos.x()) < kLeastRubber &&
                           std::abs(p.y() - m_PressPos.y()) < kLeastRubber;
        EndDrag(true);
        if (click && event->button() == Qt::RightButton) {
            // Brings the stored position up to date before the signal, so a receiver that asks for
            // MouseTime gets the time under the click.
            m_MousePos = p;
            emit ContextMenuAt(p);
        } else {
            ZoomToRect(rect);
        }
        break;
    }
    case TDrag::Band: {
        const int frame = m_DragHit.Frame;
        const TFrameSpan span = m_DragSpan;
        const bool moved = p.x() != m_PressPos.x() && span != m_PressSpan;
        EndDrag(true);
        // The view does not change the frame itself. The drag is over by now, so the band is drawn
        // at its stored span until the receiver has changed the frames.
        if (moved) emit FrameMoved(frame, span);
        break;
    }
    }
    UpdateCursor(p);
}

// Qt sends a release after the double click too; with no drag left, mouseReleaseEvent returns at
// once and neither pans nor moves a frame.
void TSweepView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    // The press before it began a drag that has not moved.
    if (m_Drag != TDrag::None) EndDrag(false);
    if (event->button() != Qt::LeftButton) return;
    const TBandHit hit = BandAt(event->position().toPoint());
    if (hit.Frame >= 0) emit FrameDoubleClicked(hit.Frame);
}

// Ends any drag. Without keep, a pan goes back to the range at the press; a band or rubber drag
// has changed nothing but its own state, so clearing that is enough. RangeChanged is sent for a
// cancelled drag because the moves of a pan have already announced ranges that no longer hold.
void TSweepView::EndDrag(bool keep) {
    if (!keep && m_Drag == TDrag::Pan) m_Range = m_PressRange;
    m_Drag = TDrag::None;
    m_Rubber = QRect();
    m_DragHit = {};
    m_LayoutValid = false;
    update();
    if (!keep) emit RangeChanged();
}

// Uses the same hit test as the press, so the cursor shows what a left press would take hold of.
void TSweepView::UpdateCursor(QPoint p) {
    switch (BandAt(p).Part) {
    case TBandPart::Start:
    case TBandPart::Finish:
        setCursor(Qt::SizeHorCursor);
        break;
    case TBandPart::Whole:
        setCursor(Qt::OpenHandCursor);
        break;
    case TBandPart::None:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void TSweepView::wheelEvent(QWheelEvent* event) {
    event->accept();
    // Some systems turn Shift and the wheel into a horizontal turn.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    if (delta == 0) return;
    // One notch of a common wheel is 120, and the power makes turns add up: 240 zooms by
    // kNotchZoom squared, -120 by its reciprocal, and the small steps of a fine wheel or touch pad
    // by a fraction of a notch.
    const double factor = std::pow(kNotchZoom, delta / 120.0);
    const QPoint p = event->position().toPoint();
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        ZoomValueAt(factor, p.y());
    } else {
        ZoomTimeAt(factor, p.x());
    }
}

// Escape cancels a drag under way; with none, it goes on to the base class like other keys, so
// that a parent window can use it.
void TSweepView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_Drag != TDrag::None) {
        EndDrag(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Forgetting the position makes MouseTime return nothing until the mouse comes back.
void TSweepView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_MousePos.reset();
    if (m_ReadoutShown) emit Readout(false, 0.0, 0.0);
    m_ReadoutShown = false;
}
