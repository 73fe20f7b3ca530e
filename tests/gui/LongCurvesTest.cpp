// Curves of more samples than pixel columns, drawn from the extremes of each column's samples:
// the grid, the frames editor and the plot window draw the same pixels as a line through every
// sample would.
#include "BoxerTestBlocks.h"
#include "core/export/PlotColor.h"
#include "core/export/TPlotMapping.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/PixelPolyline.h"
#include "gui/export/TPlot.h"
#include "gui/frames/TFramesDialog.h"
#include "gui/frames/TFramesForm.h"
#include "gui/view/TBoxer.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct TShape {
    const char* Name;
    std::function<std::int16_t(int i, int n)> Sample;
};

// Noise with rare spikes to both ends, steps, and a slow sine with noise on it.
const TShape kShapes[] = {
    {"spikes",
     [](int i, int) -> std::int16_t {
         if (i % 7919 == 0) return i % 2 ? 2040 : -2040;
         return static_cast<std::int16_t>((i * 2654435761u >> 24) % 64 - 32);
     }},
    {"steps", [](int i, int n) -> std::int16_t { return (i * 7 / n) % 2 ? 900 : -600; }},
    // A step down inside the last pixel column, whose last row the polyline then only reaches.
    {"late step", [](int i, int n) -> std::int16_t { return i < n - n / 400 ? 900 : -600; }},
    {"noise",
     [](int i, int n) -> std::int16_t {
         const double slow = 1500 * std::sin(6.28 * 3 * i / n);
         return static_cast<std::int16_t>(slow + static_cast<int>((i * 40503u >> 7) % 400) - 200);
     }},
};

// The first few pixels where two pictures differ, as "(x, y)" texts; "" when they are equal.
std::string DifferingPixels(const QImage& a, const QImage& b) {
    if (a == b) return "";
    if (a.size() != b.size()) return "sizes differ";
    std::string text;
    int shown = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && shown++ < 8)
                text += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    return text;
}

QColor Rgb(const TRgb& c) {
    return QColor(c.Red, c.Green, c.Blue);
}

std::unique_ptr<TBlock> ShapeBlock(const TShape& shape, int n) {
    return MakeBlock([&](int i) { return shape.Sample(i, n); }, n);
}

struct TViewCase {
    TViewType View;
    double Gain;
};
// The four views, a gain that clips, a negative gain (curves upside down) and gain 0 (flat).
const TViewCase kViews[] = {{dvReal, 1.0}, {dvLine, 2.5},  {dvNorP, 1.0}, {dvNorN, 1.0},
                            {dvReal, 4.0}, {dvLine, -1.5}, {dvReal, 0.0}};

} // namespace

// The grid: each cell drawn by columns against the same view with the curve drawn through every
// sample over an empty block's cell (its label alone).
TEST(LongCurves, GridDrawsTheSamePixelsAsEverySample) {
    struct TCase {
        int Columns, Rows, Samples;
        TViewCase View;
    };
    // Every view on cells 94 pixels wide, for short and long blocks; wide and narrow cells.
    std::vector<TCase> cases;
    for (const int n : {501, 200000})
        for (const TViewCase& v : kViews) cases.push_back({4, 4, n, v});
    for (const int n : {5000, 200000}) {
        cases.push_back({1, 1, n, {dvNorN, 1.0}});
        cases.push_back({20, 20, n, {dvLine, 1.0}});
    }
    for (const TCase& c : cases)
        for (const TShape& shape : kShapes) {
            const int n = c.Samples;
            const TViewCase& v = c.View;
            TBoxer boxer;
            boxer.resize(400, 300);
            boxer.SetLayout(c.Columns, c.Rows);
            boxer.SetShowGrid(false);
            boxer.SetShowTime(false);
            boxer.SetShowComment(false);
            boxer.SetView(v.View);
            boxer.SetGain(v.Gain);
            // Without a frame set the grid draws with the windows (1, 9) and (12, 45) ms.
            TBlockList list;
            list.push_back(ShapeBlock(shape, n));
            list.back()->Selected = true; // the selected colour, so not the label's black
            boxer.SetBlocks(&list);
            QImage byColumns(boxer.size(), QImage::Format_RGB32);
            boxer.render(&byColumns);
            ASSERT_GT(n, boxer.CellSize().X + 1);

            // The reference: the empty block's cell, then the line through every sample.
            TBlockList empty;
            empty.push_back(std::make_unique<TBlock>());
            empty.back()->Selected = true;
            boxer.SetBlocks(&empty);
            QImage every(boxer.size(), QImage::Format_RGB32);
            boxer.render(&every);
            TData curve;
            const TGridPoint size = boxer.CellSize();
            list.front()->GetCurve(v.View, v.Gain, boxer.BaseFrame(), boxer.NormFrame(), size.Y,
                                   &curve);
            const TGridPoint o = boxer.CellOrigin({0, 0});
            std::vector<QPoint> points;
            for (int k = 0; k < n; ++k)
                points.emplace_back(TBoxerGeometry::CurveX(o.X, k, n, size.X), o.Y + curve.Get(k));
            const QImage cell = every;
            DrawPixelPolyline(every, points.data(), n, kRed);
            // The current cell's border is drawn after the curves.
            const TGridRect r = boxer.Geometry().CellRect({0, 0});
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left; x < r.Right; ++x)
                    if (x == r.Left || x == r.Right - 1 || y == r.Top || y == r.Bottom - 1)
                        every.setPixel(x, y, cell.pixel(x, y));

            ASSERT_EQ(DifferingPixels(byColumns, every), "")
                << shape.Name << ", " << n << " samples, view " << int{v.View} << " gain " << v.Gain
                << ", " << c.Columns << " columns";
        }
}

TEST(LongCurves, GridRepaintsReadTheSummaryNotTheFile) {
    // A long block keeps its summary from the first paint on; a view or gain change redraws
    // from it.
    TBoxer boxer;
    boxer.resize(400, 300);
    TBlockList list;
    list.push_back(ShapeBlock(kShapes[0], 200000));
    list.push_back(ShapeBlock(kShapes[1], 501));
    boxer.SetBlocks(&list);
    QImage image(boxer.size(), QImage::Format_RGB32);
    boxer.render(&image);
    EXPECT_TRUE(list[0]->HasSummary());
    EXPECT_FALSE(list[1]->HasSummary()); // short blocks are read sample by sample
    const QImage real = image;
    boxer.SetGain(3.0);
    boxer.render(&image);
    EXPECT_NE(image, real);
    boxer.SetGain(1.0);
    boxer.render(&image);
    EXPECT_EQ(image, real);
}

namespace {

const QRgb kSilver = qRgb(192, 192, 192);

// The frames editor with its frames before the axis, so that no marker covers a curve.
struct LongCurvesEditor : ::testing::Test {
    TFrameSet frames;
    TFramesDialog dlg{frames};
    void SetUp() override {
        frames.SetPainterAttached(true);
        dlg.SetCount(5);
        dlg.SetFrameTypes({"Mean", "Maximum", "Minimum", "MinInMax", "MinLatency"});
        for (int i = 0; i < dlg.Count(); ++i) dlg.Frames().Frame(i).Span = {-90.0 + i, -80.0 + i};
    }
};

} // namespace

TEST_F(LongCurvesEditor, DrawsTheSamePixelsAsEverySample) {
    for (const int n : {5000, 200000})
        for (const TShape& shape : kShapes)
            for (const TViewType view : {dvReal, dvLine}) {
                // Two blocks, the second half as long, over one axis.
                TBlockList blocks;
                blocks.push_back(ShapeBlock(shape, n));
                blocks.push_back(ShapeBlock(kShapes[2], n / 3));
                blocks.back()->Duration = 50;
                dlg.SetBlocks(&blocks);
                TFramesForm form(dlg.Frames(), dlg.FormSettings());
                form.resize(400 + TFramesForm::kBtnPanelWidth, 300);
                form.show();
                QCoreApplication::processEvents();
                if (view == dvLine) QTest::keyClick(form.FrameType(), Qt::Key_F11);
                ASSERT_EQ(form.View(), view);
                const QImage byColumns = form.Canvas();
                ASSERT_GT(n / 3, byColumns.width() + 1);

                QImage every(byColumns.size(), QImage::Format_RGB32);
                every.fill(kSilver);
                const TFramesEditorGeometry geometry(form.MaxTime(), form.PB()->width());
                for (const auto& block : blocks) {
                    TData curve;
                    block->GetCurve(view, 1.0, dlg.Frames().Frame(0).Span,
                                    dlg.Frames().Frame(1).Span, form.PB()->height(), &curve);
                    std::vector<QPoint> points{{0, curve.Get(0)}};
                    for (int j = 1; j < curve.Count(); ++j)
                        points.emplace_back(geometry.CurvePointX(block->Duration, j, curve.Count()),
                                            curve.Get(j));
                    DrawPixelPolyline(every, points.data(), static_cast<int>(points.size()),
                                      qRgb(0, 0, 0));
                }
                ASSERT_EQ(DifferingPixels(byColumns, every), "")
                    << shape.Name << ", " << n << " samples, view " << int{view};
                dlg.SetBlocks(nullptr);
            }
}

// Zoomed in on a part of the axis, the points on it (and one beyond either edge) give the pixels
// of the line through every sample.
TEST_F(LongCurvesEditor, ZoomedDrawsTheSamePixelsAsEverySample) {
    for (const int n : {20000, 400000})
        for (const double zoom : {3.0, 40.0}) {
            TBlockList blocks;
            blocks.push_back(ShapeBlock(kShapes[0], n));
            blocks.push_back(ShapeBlock(kShapes[2], n / 2));
            blocks.back()->Duration = 60;
            dlg.SetBlocks(&blocks);
            TFramesForm form(dlg.Frames(), dlg.FormSettings());
            form.resize(400 + TFramesForm::kBtnPanelWidth, 300);
            form.show();
            QCoreApplication::processEvents();
            form.ZoomTimeAt(zoom, 123);
            ASSERT_TRUE(form.Shown());
            const QImage byColumns = form.Canvas();

            QImage every(byColumns.size(), QImage::Format_RGB32);
            every.fill(kSilver);
            const TFramesEditorGeometry geometry(*form.Shown(), form.PB()->width());
            for (const auto& block : blocks) {
                TData curve;
                block->GetCurve(dvReal, 1.0, dlg.Frames().Frame(0).Span, dlg.Frames().Frame(1).Span,
                                form.PB()->height(), &curve);
                std::vector<QPoint> points;
                for (int j = 0; j < curve.Count(); ++j)
                    points.emplace_back(geometry.CurvePointX(block->Duration, j, curve.Count()),
                                        curve.Get(j));
                DrawPixelPolyline(every, points.data(), static_cast<int>(points.size()),
                                  qRgb(0, 0, 0));
            }
            ASSERT_EQ(DifferingPixels(byColumns, every), "") << n << " samples, zoom " << zoom;
            dlg.SetBlocks(nullptr);
        }
}

TEST(LongCurves, PlotDrawsTheSamePixelsAsEveryPoint) {
    // Blocks -> Plot of long blocks: x the sample times, one curve per block; and x values that
    // fall (an axis read right to left).
    for (const int n : {3000, 120000})
        for (const bool falling : {false, true}) {
            TPlotSeries data(1 + std::size(kShapes));
            data[0].SetCapacity(n);
            for (int i = 0; i < n; ++i) data[0].Add((falling ? n - i : i) * 0.1);
            for (std::size_t c = 0; c < std::size(kShapes); ++c) {
                data[c + 1].SetCapacity(n);
                for (int i = 0; i < n; ++i) data[c + 1].Add(kShapes[c].Sample(i, n) * 0.01);
            }
            TPlot plot;
            plot.resize(410, 300);
            plot.SetData(data);
            const QImage byColumns = plot.Picture();

            // The reference: lines through every point without their end points, and the end
            // point of the last line.
            QImage every(plot.size(), QImage::Format_RGB32);
            every.fill(plot.palette().color(QPalette::Button));
            const TPlotMapping map(plot.Ranges(), plot.width(), plot.height());
            for (std::size_t c = 1; c < data.size(); ++c) {
                const QRgb colour = Rgb(PlotColor(static_cast<int>(c - 1))).rgb();
                std::vector<QPoint> points;
                for (int i = 0; i < n; ++i)
                    points.emplace_back(map.Column(data[0].Get(i)), map.Row(data[c].Get(i)));
                DrawPixelPolyline(every, points.data(), n, colour);
                if (points[n - 1] != points[n - 2]) every.setPixel(points[n - 1], colour);
            }
            ASSERT_EQ(DifferingPixels(byColumns, every), "") << n << " points, falling " << falling;
        }
}
