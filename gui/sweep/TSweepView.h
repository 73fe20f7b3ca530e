// TSweepView: the sweep window's drawing of one block large, with time and value axes, the frames
// as shaded bands, other blocks under it and the measurements' marks over it; the wheel and the
// mouse zoom and pan it and move the frames.
#pragma once

#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"
#include "gui/base/TCurveRaster.h"
#include "gui/sweep/TSweepMarks.h"
#include "gui/sweep/TSweepRange.h"
#include "gui/sweep/TSweepScale.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPainter;

// What the view draws, as the window holds it. The blocks and the frame set are not owned: the
// window hands a new scene whenever they may have changed.
struct TSweepScene {
    const TBlock* Block = nullptr;       // the block shown; null for none
    std::vector<const TBlock*> Overlays; // other blocks, drawn under it in ColorOverlay
    const TBlock* Average = nullptr;     // drawn under it in ColorAverage; null for none
    const TFrameSet* Frames = nullptr;   // frame 0 the baseline window, frame 1 the normalisation's
    TViewType View = dvReal;
    QString TimeUnit; // written at the axes ("ms", "pA"; empty for none)
    QString ValueUnit;
};

// The part of a frame's band that a point of the view is on.
enum class TBandPart { None, Start, Finish, Whole };
struct TBandHit {
    int Frame = -1;
    TBandPart Part = TBandPart::None;
    bool operator==(const TBandHit&) const = default;
};

// Mouse: the wheel zooms the time axis about the mouse, with Shift the value axis; a left drag on
// a band moves its frame, on a band's edge that edge, elsewhere it pans (as the middle button does
// anywhere); a right drag, or a left drag with Ctrl, zooms to the rectangle it spans (along one
// axis only when the rectangle is a line), and a right click that zooms nothing asks for the
// context menu (ContextMenuAt). A double click on a band asks for its frame's exact window
// (FrameDoubleClicked). Escape ends a drag where it began.
//
// Each paint draws everything anew on a surface of the view's size: the curves straight into its
// pixels through TCurveRaster, by pixel columns from the extremes of each column's samples when a
// sweep has more samples on show than columns, so that a long sweep costs its columns.
class TSweepView : public QWidget {
    Q_OBJECT
public:
    // Pixels either side of a band's edge that take the edge rather than the band.
    static constexpr int kEdgeGrab = 4;
    // A rubber band narrower than this along an axis zooms only along the other one; a smaller
    // one both ways is a click.
    static constexpr int kLeastRubber = 4;
    // The zoom of one wheel notch turned away from the user (towards: its inverse).
    static constexpr double kNotchZoom = 0.8;

    explicit TSweepView(QWidget* parent = nullptr);
    ~TSweepView() override;

    const TSweepScene& Scene() const { return m_Scene; }
    // Shows scene. The range stays as it is (a step to another block keeps the zoom) unless fit,
    // or the view shows its first block; the limits of the zoom follow the new block. A drag of a
    // frame band ends where it began when the frame set no longer has the frame.
    void SetScene(TSweepScene scene, bool fit = false);

    const TSweepRange& Range() const { return m_Range; }
    // Home: the time from 0 to the block's Duration, the values of its samples (Extent).
    void Fit();
    void SetRange(TSweepSpan time, TSweepSpan value);
    // The steps of the wheel and the drags, at pixels of the view.
    void ZoomTimeAt(double factor, int x);
    void ZoomValueAt(double factor, int y);
    void PanBy(int dx, int dy);
    // rect in the view's pixels; see kLeastRubber.
    void ZoomToRect(const QRect& rect);

    // The plot area inside the axes, in the view's pixels, and its mapping of times and values.
    QRect PlotArea() const;
    TSweepMapping Mapping() const;
    // The band part under a point of the view (nothing outside the plot area): an edge within
    // kEdgeGrab pixels (the nearer, the later frame on a tie), else the narrowest band holding it.
    TBandHit BandAt(QPoint p) const;
    // Frame index's window as drawn now: during a drag of its band the dragged window.
    TFrameSpan ShownSpan(int index) const;

    // Where the marks come from: sources of the frames' marks, each asked for every enabled
    // measurement frame, and sources of marks of no frame; none by default. SetMarkSource makes
    // source the only frames' source (none when it is empty); the Add functions append one.
    void SetMarkSource(TSweepMarkSource source);
    void AddMarkSource(TSweepMarkSource source);
    void AddBlockMarkSource(TSweepBlockMarkSource source);
    // The time (ms) under the mouse while it is over the plot area.
    std::optional<double> MouseTime() const;

    QColor ColorData{0, 0, 0};
    QColor ColorOverlay{170, 170, 170};
    QColor ColorAverage{110, 160, 255};
    QColor ColorField{255, 255, 255};
    QColor ColorGridLines{232, 232, 232};

    // What the view shows, drawn at its size now; and the same drawing into image (32 bits per
    // pixel, RGB32 or ARGB32, of the view's size).
    QImage Picture();
    void Render(QImage& image);
    // Why the shown block could not be drawn at the last paint (a baseline window that cannot be
    // measured); empty when it was drawn.
    const QString& LastPaintError() const { return m_PaintError; }

signals:
    // A drag of frame's band (or of an edge) ended with the window span; the view shows the frame
    // set's window again at the next scene.
    void FrameMoved(int frame, TFrameSpan span);
    void FrameDoubleClicked(int frame);
    // The mouse over the plot area: the time (ms) and value under it; valid is false off it.
    void Readout(bool valid, double time, double value);
    // After every change of the range.
    void RangeChanged();
    // The shown block could not be drawn; sent once from the event loop, until the scene changes.
    void PaintFailed(const QString& message);
    // A click of the right button that zoomed nothing (narrower than kLeastRubber both ways), at
    // a point of the view: the window offers its context menu there.
    void ContextMenuAt(QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum class TDrag { None, Pan, Rubber, Band };
    // Where the axes and the plot area go at the view's size, and the ticks of both axes.
    struct TLayout {
        QRect Area;
        std::vector<double> XTicks, YTicks;
        double XStep = 0.0, YStep = 0.0;
    };
    const TLayout& Layout() const;
    void Changed(); // the range or the size moved: a new layout and a repaint
    void SetLimitsFor(const TBlock* block, TSweepSpan valueExtent);
    TSweepSpan ValueExtent() const;
    // The sweep of block in colour, into the pixels of the plot area of image; throws what the
    // block's scale throws.
    void DrawCurve(QImage& image, const TLayout& layout, const TBlock& block, QColor colour);
    void DrawBands(QPainter& painter, const TLayout& layout, bool labels) const;
    void DrawMarks(QPainter& painter, const TLayout& layout) const;
    void DrawAxes(QPainter& painter, const TLayout& layout) const;
    void DrawGridLines(QPainter& painter, const TLayout& layout) const;
    void UpdateCursor(QPoint p);
    void EndDrag(bool keep);
    void NotePaintError(const QString& message);

    TSweepScene m_Scene;
    TSweepRange m_Range;
    bool m_HasRange = false;
    std::vector<TSweepMarkSource> m_MarkSources;
    std::vector<TSweepBlockMarkSource> m_BlockMarkSources;

    mutable TLayout m_Layout;
    mutable bool m_LayoutValid = false;
    mutable int m_LeastLeft = 0; // pixels left of the plot area, since the last fit

    TDrag m_Drag = TDrag::None;
    QPoint m_PressPos;
    TSweepRange m_PressRange;
    TSweepMapping m_PressMapping;
    TBandHit m_DragHit;
    TFrameSpan m_PressSpan;
    TFrameSpan m_DragSpan;
    QRect m_Rubber; // during a rubber band drag, in the view's pixels
    bool m_ReadoutShown = false;
    std::optional<QPoint> m_MousePos; // over the view, until it leaves

    QImage m_Surface;
    TCurveRaster m_Raster;
    QString m_PaintError;
    bool m_PaintErrorReported = false;
};
