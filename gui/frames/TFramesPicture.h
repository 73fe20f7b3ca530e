// TFramesPicture: the picture in the frames editor's drawing area: the blocks' curves with the
// measured points of the frames over them, under the frame markers, kept on a surface of its own
// between full repaints.
#pragma once

#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"
#include "core/model/TCurveTransform.h"
#include "gui/base/TCurveRaster.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class TFrameSet;
class TFramesEditorGeometry;
struct TMeasurePoints;

// What the picture shows, as the editor holds it when the picture is drawn.
struct TFramesScene {
    const TFrameSet* Frames = nullptr;  // not owned
    const TBlockList* Blocks = nullptr; // not owned; null for none
    TViewType View = dvReal;
    QSize Size; // of the drawing area, pixels (it may be empty)
    QFont Font; // of the frame numbers
    // The part of the time axis shown (ms); none: the whole axis, 0 .. the frame set's MaxTime.
    std::optional<TFrameSpan> Shown;
    // How the frames' peaks and slopes are measured, for their marks.
    TMeasureOptions Measure;
};

// The time axis of a scene: its Shown part, or the whole of it, across the area's width.
TFramesEditorGeometry SceneGeometry(const TFramesScene& scene);

// The surface keeps what is drawn, so that markers can be drawn and erased at once between full
// repaints, as a drag does. A full repaint fills the area with the editor's silver, draws every
// block's curve in black (by pixel columns when long, the same pixels as through every sample)
// against the physical scale the blocks share (BoxDisplayScale; blocks that draw their raw counts,
// as Oskan blocks do, keep them), then over the curves the measured points of each enabled frame
// whose kind marks them (MeasureMarksOf), in the frame's colour, and then the markers of every
// frame. It happens when the surface is first asked for, after Invalidate and after a change of
// size.
class TFramesPicture {
public:
    // paintError receives the message of a full repaint that failed (the curves drawn so far stay).
    explicit TFramesPicture(std::function<void(const QString&)> paintError);

    // A full repaint at the next use.
    void Invalidate() { m_FullPaintPending = true; }
    // The surface as scene shows it now: the size of the drawing area (at least one pixel each
    // way), after a full repaint when one is due.
    const QImage& Surface(const TFramesScene& scene);

    // Draws frame i's markers at once over what is drawn: full height in its colour when it is
    // on; else erased and drawn again a third high. Nothing for a frame the set does not have.
    void DrawFrame(const TFramesScene& scene, int i);
    // Draws a vertical line at x from the top (the area's full height, or a third when
    // shortMarker) and text centred on x at y 3, both in colour, the text over the background.
    void DrawMarker(const TFramesScene& scene, const QString& text, int x, QColor colour,
                    bool shortMarker);

private:
    void RenderAll(const TFramesScene& scene);
    void DrawCurve(const TFramesScene& scene, const TBlock& block,
                   const TFramesEditorGeometry& geometry, const TDisplayScale& scale);
    void DrawMarks(QPainter& painter, const TFramesScene& scene, const TBlock& block,
                   const TFramesEditorGeometry& geometry, const TDisplayScale& scale);
    void DrawFrameOn(QPainter& painter, const TFramesScene& scene, int i);
    void DrawMarkerOn(QPainter& painter, const TFramesScene& scene, const QString& text, int x,
                      QColor colour, bool shortMarker);

    std::function<void(const QString&)> m_PaintError;
    QImage m_Surface;
    bool m_FullPaintPending = true;
    // Reused from curve to curve: the polyline.
    TCurveRaster m_Raster;
};
