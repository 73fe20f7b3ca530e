// TBoxerCellPainter: the cells of the grid view drawn on its surface: each cell's field, border and
// grid lines, and its block's label, curve (by pixel columns when long) and comment.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TData.h"
#include "core/model/TFrameSpan.h"
#include "core/view/TBoxerGeometry.h"
#include "gui/base/TCurveRaster.h"
#include "gui/view/TTextImageCache.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>

#include <array>
#include <string>
#include <vector>

// Where the cells are drawn: the surface of the grid view's current pass. Each call is clipped to
// the surface and does nothing outside a pass.
class TBoxerCellSurface {
public:
    // A filled rectangle of w x h pixels from (x, y).
    virtual void FillRect(int x, int y, int w, int h, QColor colour) = 0;
    // An RGB32 image with its top-left pixel at (x, y).
    virtual void CopyImage(int x, int y, const QImage& image) = 0;
    // One-pixel lines from each point to the next, each without its end point.
    virtual void DrawPolyline(const QPoint* points, int n, QColor colour) = 0;
    // A block could not be drawn (the other cells are drawn all the same).
    virtual void NotePaintError(const std::string& message) = 0;

protected:
    ~TBoxerCellSurface() = default;
};

// What the cells of one pass are drawn with, as the grid view holds it when the pass begins.
struct TBoxerCellPass {
    const TBlockList* Blocks = nullptr; // not owned; null for none
    TViewType View = dvReal;
    double Gain = 1.0;
    // The physical scale of the real and linearised views, the offset applied; no span: every
    // block in its raw counts.
    TDisplayScale Scale;
    // The time (ms) that a cell's width stands for: a shorter block is drawn over its share of
    // it. 0: every block across the whole width.
    double PaneDuration = 0.0;
    TFrameSpan BaseFrame;
    TFrameSpan NormFrame;
    QColor ColorField;
    QColor ColorData;
    QColor ColorDataSelected;
    QColor ColorBoxBorder;
    QColor ColorCurrentBoxBorder;
    QColor ColorGrid;
    int GridVertical = 0;
    int GridHorisontal = 0;
    bool ShowGrid = false;
    bool ShowTime = false;
    bool ShowComment = false;
    bool BlackWhite = false;
    // strftime pattern of the time of day in the labels.
    std::string TimePattern;
    TGridPoint CurrentCell;
    // The font of the labels and comments, and the images of those written so far.
    QFont Font;
    TTextImageCache* Texts = nullptr;
    // The receiver of each block's pixel rows, reused from cell to cell.
    TData* Curve = nullptr;
    // The onsets of each block's events (ms from its first sample), by the block's index in
    // Blocks: a short tick rises from the bottom of the drawing area at each, where the curve
    // draws that time, in ColorEvents. Null (a box without events): nothing is drawn.
    const std::vector<std::vector<double>>* EventOnsets = nullptr;
    QColor ColorEvents;
};

// Draws cells where geometry places them. It keeps, from paint to paint, the pixel columns of the
// curves of each column of cells, which depend only on the cells' left edge and width and on the
// number of samples.
class TBoxerCellPainter {
public:
    // surface and geometry must outlive the painter.
    TBoxerCellPainter(TBoxerCellSurface& surface, const TBoxerGeometry& geometry);

    // A full repaint of the cells: every cell's field in its border, then every block (when there
    // are blocks), then the current cell's border.
    void DrawCells(const TBoxerCellPass& pass);
    // The grid lines of every cell.
    void DrawGrid(const TBoxerCellPass& pass);
    // One cell drawn anew over what is shown: its field, the grid (when ShowGrid) under the curve,
    // and its block.
    void RedrawCell(const TBoxerCellPass& pass, TGridPoint cell);
    // The one-pixel border around a cell's drawing area.
    void DrawBorder(TGridPoint cell, QColor colour);

private:
    void DrawField(const TBoxerCellPass& pass, TGridPoint cell);
    void DrawBlock(const TBoxerCellPass& pass, TGridPoint cell);
    void DrawCellGrid(const TBoxerCellPass& pass, TGridPoint cell);
    // The ticks of the events of block index, over the curve width pixels wide from origin.
    void DrawEventTicks(const TBoxerCellPass& pass, std::int64_t index, const TBlock& block,
                        TGridPoint origin, int width);
    // The curve of a block of more samples than pixel columns, from the extremes of each
    // column's samples.
    void DrawCurveByColumns(const TBlock& block, const TCurveTransform& transform, int slot,
                            TGridPoint origin, int width, QColor colour);
    // The kept pixel columns of the curves drawn in slot from x0 over width pixels: one slot per
    // column of cells for the blocks drawn across the whole width, and a spare, which also takes
    // the blocks drawn over a share of it (the last, shorter block of a recording).
    TCurveColumns& ColumnsOf(int slot, int x0, int width);

    TBoxerCellSurface& m_Surface;
    const TBoxerGeometry& m_Geometry;
    struct TColumnSlot {
        int X0 = -1;
        int Width = -1;
        TCurveColumns Columns;
    };
    std::array<TColumnSlot, TBoxerGeometry::kMaxCells + 2> m_Columns;
    // Reused: the samples that decide each pixel column of a curve drawn by columns, and the
    // polyline of the cell being drawn.
    std::vector<TRunSamples> m_RunSamples;
    TCurveRaster m_Raster;
};
