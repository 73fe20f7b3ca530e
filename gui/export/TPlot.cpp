// TPlot: the plot window.
#include "gui/export/TPlot.h"

#include "core/base/TAtomicFile.h"
#include "core/export/PlotColor.h"
#include "core/export/PlotReals.h"
#include "core/export/TPlotMapping.h"
#include "core/model/TPlacement.h"
#include "gui/base/RgbColor.h"
#include "gui/base/ScreenFit.h"
#include "gui/base/TPlaceForm.h"
#include "gui/base/TQuestions.h"
#include "gui/export/TPlotWindows.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgGenerator>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <span>

namespace {
TPlotPlacementHooks g_PlacementHooks;
bool g_NewWindowAxes = false;

constexpr int kHelpContext = 4;

} // namespace

TPlot::TPlot(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle("Plot");
    setProperty("HelpContext", kHelpContext);
    setMouseTracking(true);

    m_MousePos = new QLabel(this);
    m_MousePos->move(4, 4);
    m_MousePos->setAutoFillBackground(true);
    QPalette white = m_MousePos->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_MousePos->setPalette(white);
    // The readout follows the mouse over itself too, so it must not take the mouse moves.
    m_MousePos->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_MousePos->hide(); // an empty readout takes no room

    m_SavePictureAction = new QAction("Save Picture...", this);
    m_CopyPictureAction = new QAction("Copy Picture", this);
    connect(m_SavePictureAction, &QAction::triggered, this, &TPlot::SavePictureClick);
    connect(m_CopyPictureAction, &QAction::triggered, this, &TPlot::CopyPictureClick);
    addAction(m_SavePictureAction);
    addAction(m_CopyPictureAction);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    m_AxesAction = new QAction("A&xes and Units", this);
    m_AxesAction->setCheckable(true);
    connect(m_AxesAction, &QAction::toggled, this, &TPlot::SetAxes);
    addAction(m_AxesAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    SetAxes(g_NewWindowAxes);

    ApplyPlacementText(g_PlacementHooks.Load ? g_PlacementHooks.Load() : QString());
    TPlotWindows::Instance().Add(this);
    TPlaceForm::EnrolForm(this);
}

TPlot::~TPlot() {
    TPlotWindows::Instance().Remove(this);
    // A window that was never shown has no placement of its own to hand back.
    if (m_WasShown && g_PlacementHooks.Store) g_PlacementHooks.Store(PlacementText());
}

void TPlot::SetPlacementHooks(TPlotPlacementHooks hooks) {
    g_PlacementHooks = std::move(hooks);
}

namespace {

// Whether the values never fall or never rise, none of them NaN: then their pixel columns do the
// same.
bool Monotone(const TPlotData& values) {
    const std::span<const double> v = values.Values();
    bool rising = true;
    bool falling = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (std::isnan(v[i])) return false;
        if (i > 0) {
            rising = rising && v[i] >= v[i - 1];
            falling = falling && v[i] <= v[i - 1];
        }
    }
    return rising || falling;
}

bool HasNaN(const TPlotData& values) {
    const std::span<const double> v = values.Values();
    return std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
}

} // namespace

void TPlot::SetNewWindowAxes(bool on) {
    g_NewWindowAxes = on;
}

void TPlot::SetAxes(bool on) {
    if (m_AxesAction->isChecked() != on) m_AxesAction->setChecked(on); // comes back here
    if (m_Axes == on) return;
    m_Axes = on;
    m_MousePos->clear();
    m_MousePos->hide();
    update();
}

void TPlot::SetUnits(const TPlotUnits& units) {
    m_Units = units;
    update();
}

void TPlot::SetCurveNames(const QStringList& names) {
    m_CurveNames = names;
    update();
}

void TPlot::SetData(const TPlotSeries& data) {
    if (data.empty()) return;
    std::vector<TPlotData> curves(data.begin() + 1, data.end());
    const TPlotRanges ranges = PlotRangesOf(data[0], curves);
    CopyReals(data[0], m_XData);
    m_Curves = std::move(curves);
    m_Ranges = ranges;
    m_XMonotone = Monotone(m_XData);
    const bool xGaps = HasNaN(m_XData);
    m_Gaps.clear();
    for (const TPlotData& curve : *m_Curves) m_Gaps.push_back(xGaps || HasNaN(curve));
    m_Summaries.clear();
    m_Summaries.resize(m_Curves->size());
    update();
}

void TPlot::TraceCurve(const TPlotMapping& map, std::size_t index, int width) const {
    const TPlotData& curve = (*m_Curves)[index];
    const int n = curve.Count();
    const int columns = width + 1;
    // By columns only where every point has its x value and the extremes of a run of values are
    // known; the summary is made at the curve's first paint by columns.
    TCurveSummary* summary = nullptr;
    if (m_XMonotone && n > columns && n <= m_XData.Count()) {
        summary = &m_Summaries[index];
        if (!summary->Made) {
            summary->Made = true;
            summary->Usable = !HasNaN(curve);
            if (summary->Usable) summary->Pyramid.Build(curve.Items(), n);
        }
        if (!summary->Usable) summary = nullptr;
    }
    const double* y = curve.Items();
    m_Raster.Trace(
        n, columns, summary != nullptr, [&](int k) { return map.Column(m_XData.Get(k)); },
        [&](int k) { return map.Row(curve.Get(k)); },
        [&](int first, int last) {
            const TMinMax<double> values = summary->Pyramid.Range(y, first, last);
            const int a = map.Row(values.Min);
            const int b = map.Row(values.Max);
            return a <= b ? TMinMax<int>{a, b} : TMinMax<int>{b, a};
        });
}

namespace {

// The image a painter draws on, when curves can go straight into its pixels: an RGB32 or ARGB32
// image at its own scale.
QImage* RasterTarget(QPainter& painter) {
    QPaintDevice* device = painter.device();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QImage::Format format = image->format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    if (!direct || image->devicePixelRatio() != 1.0 || !painter.worldTransform().isIdentity())
        return nullptr;
    return image;
}

} // namespace

void TPlot::Render(QPainter& painter, const QSize& size) const {
    painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Button));
    if (!m_Curves) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    QImage* image = RasterTarget(painter);
    const TAxesLayout layout = AxesLayout(size);
    const TPlotMapping map(m_Ranges, size.width(), size.height(), layout.Margins);
    for (std::size_t i = 0; i < m_Curves->size(); ++i) {
        const QColor colour = ToQColor(PlotColor(static_cast<int>(i)));
        if (m_Gaps[i]) {
            DrawWithGaps(painter, image, map, i, colour);
            continue;
        }
        // A curve of more points than pixel columns comes from the extremes of each column's
        // points (the same pixels), when its x values are in order.
        TraceCurve(map, i, size.width());
        const int n = m_Raster.Count();
        if (n < 2) continue;
        const QPoint* points = m_Raster.Points();
        if (image) {
            // One-pixel lines without their end points, and the polyline's end point when its
            // last line has a length.
            m_Raster.Draw(*image, colour.rgb());
            const QPoint end = points[n - 1];
            if (end != points[n - 2] && image->rect().contains(end))
                image->setPixel(end, colour.rgb());
        } else {
            QPen pen(colour, 1, Qt::SolidLine);
            pen.setCosmetic(true); // one pixel wide whatever the painter's scale
            painter.setPen(pen);
            painter.drawPolyline(points, n);
        }
    }
    if (m_Axes) DrawAxes(painter, layout, map, size);
}

void TPlot::DrawWithGaps(QPainter& painter, QImage* image, const TPlotMapping& map,
                         std::size_t index, const QColor& colour) const {
    const TPlotData& curve = (*m_Curves)[index];
    const int n = curve.Count();
    if (n > m_XData.Count()) throw ERDataListError();
    const auto drawn = [&](int k) {
        return !std::isnan(m_XData.Get(k)) && !std::isnan(curve.Get(k));
    };
    QPen pen(colour, 1, Qt::SolidLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (int first = 0; first < n;) {
        if (!drawn(first)) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < n && drawn(last + 1)) ++last;
        m_Raster.TracePoints(
            last - first + 1, [&](int k) { return map.Column(m_XData.Get(first + k)); },
            [&](int k) { return map.Row(curve.Get(first + k)); });
        const int count = m_Raster.Count();
        const QPoint* points = m_Raster.Points();
        if (image) {
            // As a curve without gaps: lines without their end points, then the last point.
            m_Raster.Draw(*image, colour.rgb());
            if (image->rect().contains(points[count - 1]))
                image->setPixel(points[count - 1], colour.rgb());
        } else if (count == 1) {
            painter.drawPoint(points[0]);
        } else {
            painter.drawPolyline(points, count);
        }
        first = last + 1;
    }
}

void TPlot::RenderOrDrop(QPainter& painter, const QSize& size) {
    try {
        Render(painter, size);
    } catch (const std::exception& e) {
        // The curves go, so the error cannot come back at the next paint: it is reported once,
        // after this paint, and the window stays open and empty.
        m_Curves.reset();
        Render(painter, size);
        const QString message = QString::fromUtf8(e.what());
        QTimer::singleShot(0, this, [this, message] {
            TQuestions::Current().Message(this, message, TMsgStyle::Error, mbOK);
        });
    }
}

void TPlot::paintEvent(QPaintEvent* e) {
    // Drawn on an image of the window's size, so that the window shows what Picture gives; on a
    // screen of more pixels per point at the screen's own pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_Surface.size() != pixels || m_Surface.devicePixelRatio() != ratio) {
        m_Surface = QImage(pixels, QImage::Format_RGB32);
        m_Surface.setDevicePixelRatio(ratio);
    }
    {
        QPainter painter(&m_Surface);
        RenderOrDrop(painter, size());
    }
    QPainter screen(this);
    screen.drawImage(e->rect().topLeft(), m_Surface, e->rect());
}

QImage TPlot::Picture() {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    RenderOrDrop(painter, size());
    return image;
}

QByteArray TPlot::SvgPicture() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size());
    svg.setViewBox(QRect(QPoint(0, 0), size()));
    // 96 dots per inch make the written width and height in mm come out as the window's pixels
    // in browsers and drawing programs.
    svg.setResolution(96);
    // The generator writes the title as it stands; a caption with "<" or "&" would break the file.
    svg.setTitle(windowTitle().toHtmlEscaped());
    QPainter painter(&svg);
    RenderOrDrop(painter, size());
    painter.end();
    return bytes;
}

void TPlot::SavePicture(const QString& fileName) {
    QByteArray bytes;
    if (QFileInfo(fileName).suffix().compare("svg", Qt::CaseInsensitive) == 0) {
        bytes = SvgPicture();
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Picture().save(&buffer, "PNG");
    }
    WriteFileAtomically(fileName.toStdString(),
                        [&](std::ostream& out) { out.write(bytes.constData(), bytes.size()); });
}

void TPlot::SavePictureClick() {
    TFileRequest request;
    request.Title = "Save Picture";
    request.Filters = QStringList{"PNG picture (*.png)", "SVG picture (*.svg)"};
    request.FilterIndex = 0;
    if (!TQuestions::Current().SaveFile(this, request)) return;
    QString fileName = request.FileName;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A name without a picture type takes the one of the chosen filter.
    if (suffix != "png" && suffix != "svg") fileName += request.FilterIndex == 1 ? ".svg" : ".png";
    try {
        SavePicture(fileName);
    } catch (const std::exception& e) {
        TQuestions::Current().Message(this, QString::fromUtf8(e.what()), TMsgStyle::Error, mbOK);
    }
}

void TPlot::CopyPictureClick() {
    QApplication::clipboard()->setImage(Picture());
}

void TPlot::mouseMoveEvent(QMouseEvent* e) {
    // The readout works from the ranges alone, so it goes on after a painting error.
    QString text;
    const TPlotMapping map(m_Ranges, width(), height(), DrawingMargins(size()));
    const QPoint p = e->position().toPoint();
    if (const auto value = map.ValueAt(p.x(), p.y()))
        text =
            QString::fromStdString(PlotReadoutText(*value, QLocale().decimalPoint().toStdString()));
    if (text != m_MousePos->text()) {
        m_MousePos->setText(text);
        m_MousePos->adjustSize();
        m_MousePos->setVisible(!text.isEmpty());
    }
    QWidget::mouseMoveEvent(e);
}

bool TPlot::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) TPlotWindows::Instance().Activated(this);
    return QWidget::event(e);
}

void TPlot::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) m_RestoredPos = pos();
}

void TPlot::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized))) m_RestoredSize = size();
    update();
}

void TPlot::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    m_WasShown = true;
}

void TPlot::ApplyPlacementText(const QString& text) {
    // Left and top are read past but left to the window system.
    const TPlacement p = ParsePlacement(text.toStdString());
    // Never larger than the screen, nor too small to use (a damaged settings file).
    resize(FittedClientSize(QSize(p.Width, p.Height), ScreenAreaOf(frameGeometry()),
                            QSize(TPlacement::kDefaultWidth, TPlacement::kDefaultHeight)));
    m_RestoredSize = size();
    m_StartMaximized = p.Maximized();
}

QString TPlot::PlacementText() const {
    QString text = QString("%1,%2,%3,%4,")
                       .arg(m_RestoredPos.x())
                       .arg(m_RestoredPos.y())
                       .arg(m_RestoredSize.width())
                       .arg(m_RestoredSize.height());
    if (windowState() & Qt::WindowMaximized) text += 'm';
    return text;
}

TPlot* ShowPlot(const QString& caption, const TPlotSeries& data, const TPlotUnits& units,
                const QStringList& curveNames) {
    auto plot = std::make_unique<TPlot>();
    plot->setWindowTitle(caption);
    plot->SetData(data);
    plot->SetUnits(units);
    plot->SetCurveNames(curveNames);
    TPlot* shown = plot.release();
    const QSize fallback(TPlacement::kDefaultWidth, TPlacement::kDefaultHeight);
    // Each new window has a place of its own inside the screen (this one is among the plots).
    PlaceInCascade(shown, static_cast<int>(TPlotWindows::Instance().Plots().size()) - 1, fallback);
    if (shown->StartsMaximized()) shown->setWindowState(shown->windowState() | Qt::WindowMaximized);
    shown->show();
    RefitWhenFramed(shown, fallback);
    shown->raise();
    shown->activateWindow();
    TPlotWindows::Instance().Activated(shown);
    return shown;
}
