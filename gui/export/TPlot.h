// TPlot: the plot window: curves that share one list of x values, and the coordinate readout.
#pragma once

#include "core/export/TPlotData.h"
#include "core/export/TPlotMapping.h"
#include "core/export/TPlotRanges.h"
#include "core/model/TMinMaxPyramid.h"
#include "gui/base/TCurveRaster.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPainter;

// The units of a plot's x values and curves, written at its axes ("ms", "mV"; empty for none).
struct TPlotUnits {
    QString X;
    QString Y;
};

// Where plot windows take their placement text at creation and leave it at destruction: key
// "Plot" of section "Places" in the settings file. The main window installs them; Store is left
// empty while placements of plots are not saved on exit.
struct TPlotPlacementHooks {
    std::function<QString()> Load;
    std::function<void(const QString&)> Store;
};

// A top-level window of its own, destroyed when closed. It holds copies of its data and draws each
// curve as a polyline scaled to fill the client area less 10 pixels on every side; no axes, no
// legend. A point whose x or y value is not a number is left out, and breaks its curve. The right
// mouse button offers the picture as a PNG or SVG file or on the clipboard, and axes: with them on,
// the curves fill what the axes leave, the axes carry ticks at round values and the units, and
// the curves' names, when they have them, stand in a legend at the right, each in its curve's
// colour.
class TPlot : public QWidget {
    Q_OBJECT

public:
    explicit TPlot(QWidget* parent = nullptr);
    ~TPlot() override;

    // Takes copies of data (item 0 the x values, items 1 .. the curves) and computes the ranges.
    // Nothing happens for empty data. x values without a curve, or an empty list, throw
    // ERDataListError and leave the window as it was.
    void SetData(const TPlotSeries& data);

    // False before the first SetData and after a painting error.
    bool HasCurves() const { return m_Curves.has_value(); }
    const TPlotRanges& Ranges() const { return m_Ranges; }
    // The readout at the top left ("12.50 : -0.33", empty outside the drawing area).
    QLabel* MousePos() const { return m_MousePos; }

    // Paints background and curves as the window shows them in a client area of size. Throws when
    // the data cannot be drawn (a curve longer than the x values); the caller decides what follows.
    void Render(QPainter& painter, const QSize& size) const;
    // The picture at the window's size.
    QImage Picture();
    QByteArray SvgPicture();
    // Writes the picture, SVG for a name ending in ".svg", PNG otherwise, through a temporary file.
    // Throws EInOutError naming the file when it cannot be written.
    void SavePicture(const QString& fileName);

    // Context menu commands: "Save Picture..." asks for the name (TQuestions) and reports errors;
    // "Copy Picture" puts the picture on the clipboard.
    void SavePictureClick();
    void CopyPictureClick();
    QAction* SavePictureAction() const { return m_SavePictureAction; }
    QAction* CopyPictureAction() const { return m_CopyPictureAction; }

    // Axes with ticks and units beside the curves (the "A&xes and Units" command of the window's
    // menu). Off, the window is drawn without them, exactly as it always was.
    bool Axes() const { return m_Axes; }
    void SetAxes(bool on);
    QAction* AxesAction() const { return m_AxesAction; }
    const TPlotUnits& Units() const { return m_Units; }
    void SetUnits(const TPlotUnits& units);
    // The names of the curves in order ("2 Peak (pA)"), for the legend; none: no legend.
    const QStringList& CurveNames() const { return m_CurveNames; }
    void SetCurveNames(const QStringList& names);
    // Where the legend stands at a client size, with the axes on and names given; empty without.
    QRect LegendRect(const QSize& size) const;
    // Whether new plot windows start with axes (the Options setting).
    static void SetNewWindowAxes(bool on);
    // The pixels between the client area's edges and the drawing area of the curves at a client
    // size: 10 each without axes.
    TPlotMargins DrawingMargins(const QSize& size) const;

    // Placement text "L,T,W,H," with an optional flag "m". Width, height and the maximized flag are
    // applied, the size brought within the screen and to a usable one as LoadPlacement does; the
    // window system chooses where a new plot window appears.
    void ApplyPlacementText(const QString& text);
    QString PlacementText() const;
    bool StartsMaximized() const { return m_StartMaximized; }

    static void SetPlacementHooks(TPlotPlacementHooks hooks);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Where the axes go at a client size: the margins and the ticks of both axes.
    struct TAxesLayout {
        TPlotMargins Margins;
        std::vector<double> XTicks, YTicks;
        double XStep = 0, YStep = 0;
        QRect Legend; // empty without one
        int LegendLines = 0;
    };
    TAxesLayout AxesLayout(const QSize& size) const;
    // Paints into painter; on an error drops the curves and reports it once.
    void RenderOrDrop(QPainter& painter, const QSize& size);
    // Traces curve index into m_Raster on a client area width pixels wide: by pixel columns, from
    // the extremes of each column's points, when it has more points than columns, its x values
    // are in order and it holds no NaN; else every point. Throws ERDataListError for a curve
    // longer than the x values.
    void TraceCurve(const TPlotMapping& map, std::size_t index, int width) const;
    void DrawAxes(QPainter& painter, const TAxesLayout& layout, const TPlotMapping& map,
                  const QSize& size) const;
    void DrawLegend(QPainter& painter, const TAxesLayout& layout) const;
    // Draws curve index point by point, each run of points with both values a number as a
    // polyline of its own, a lone one as its pixel.
    void DrawWithGaps(QPainter& painter, QImage* image, const TPlotMapping& map, std::size_t index,
                      const QColor& colour) const;

    QLabel* m_MousePos = nullptr;
    QAction* m_SavePictureAction = nullptr;
    QAction* m_CopyPictureAction = nullptr;
    QAction* m_AxesAction = nullptr;
    bool m_Axes = false;
    TPlotUnits m_Units;
    QStringList m_CurveNames;
    std::optional<std::vector<TPlotData>> m_Curves; // the y series in drawing order
    std::vector<bool> m_Gaps;                       // per curve: a point that is not drawn
    TPlotData m_XData;                              // shared by all curves
    TPlotRanges m_Ranges;
    mutable TCurveRaster m_Raster; // reused by every curve of every paint
    QImage m_Surface;              // what the window shows, drawn at every paint
    bool m_XMonotone = false;      // the x values never fall or never rise
    // Per curve, made at its first paint by columns: the extremes of runs of its values.
    struct TCurveSummary {
        bool Made = false;
        bool Usable = false; // no NaN among the values
        TMinMaxPyramid<double> Pyramid;
    };
    mutable std::vector<TCurveSummary> m_Summaries;
    QPoint m_RestoredPos; // last normal (not maximized) position, pixels
    QSize m_RestoredSize; // last normal size, pixels
    bool m_StartMaximized = false;
    bool m_WasShown = false;
};

// Opens a new plot window with caption, copies of data, the units of its axes and the names of its
// curves, in front. When SetData fails the window is destroyed without having been shown and the
// error passes on.
TPlot* ShowPlot(const QString& caption, const TPlotSeries& data, const TPlotUnits& units = {},
                const QStringList& curveNames = {});
