// Axes of the plot window: off by default and then the plain picture, on from the window's menu or
// for new windows, the curves in what the axes leave, ticks, units and the readout alike, and the
// legend of the curves' names.
#include "core/export/PlotColor.h"
#include "core/export/TPlotMapping.h"
#include "gui/export/TPlot.h"
#include "gui/export/TPlotWindows.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

namespace {

QColor Rgb(const TRgb& c) {
    return QColor(c.Red, c.Green, c.Blue);
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class PlotAxes : public ::testing::Test {
protected:
    void SetUp() override { TPlot::SetPlacementHooks({}); }
    void TearDown() override {
        TPlot::SetNewWindowAxes(false);
        TPlotWindows::Instance().CloseAll();
        ProcessEvents();
    }
    // 501 points, x from 0.2 to 100, y a sine between -3 and 5, in a window of 410 x 300.
    TPlot* Sweep(const TPlotUnits& units = {"ms", "mV"}) {
        TPlotSeries data(2);
        for (int j = 0; j <= 500; ++j) {
            data[0].Add(0.2 + j * (99.8 / 500));
            data[1].Add(1 + 4 * std::sin(j * 0.05));
        }
        m_Data = data;
        TPlot* plot = ShowPlot("axes", data, units);
        plot->resize(410, 300);
        ProcessEvents();
        return plot;
    }
    static int DarkIn(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100) ++n;
        return n;
    }
    TPlotSeries m_Data;
};

} // namespace

TEST_F(PlotAxes, OffByDefaultAndThenThePlainPicture) {
    TPlot* plot = Sweep();
    EXPECT_FALSE(plot->Axes());
    EXPECT_EQ(plot->DrawingMargins(plot->size()), TPlotMargins{});
    const QImage plain = plot->Picture();
    ASSERT_TRUE(plot->AxesAction()->isCheckable());
    EXPECT_TRUE(plot->actions().contains(plot->AxesAction())); // in the window's menu
    plot->AxesAction()->trigger();
    EXPECT_TRUE(plot->Axes());
    EXPECT_NE(plot->Picture(), plain);
    plot->AxesAction()->trigger();
    EXPECT_FALSE(plot->Axes());
    EXPECT_EQ(plot->Picture(), plain);
}

TEST_F(PlotAxes, CurvesFillWhatTheAxesLeaveAndTheReadoutFollows) {
    TPlot* plot = Sweep();
    plot->SetAxes(true);
    const TPlotMargins m = plot->DrawingMargins(plot->size());
    // Room for the y texts and unit on the left and the x texts and unit below.
    EXPECT_GT(m.Left, 30);
    EXPECT_GT(m.Bottom, 2 * plot->fontMetrics().height());
    const QImage image = plot->Picture();
    const TPlotMapping map(plot->Ranges(), 410, 300, m);
    int black = 0;
    for (int j = 0; j <= 500; ++j)
        if (image.pixelColor(map.Column(m_Data[0].Get(j)), map.Row(m_Data[1].Get(j))) ==
            QColor(0, 0, 0))
            ++black;
    EXPECT_EQ(black, 501);
    EXPECT_EQ(map.Column(0.2), m.Left);
    EXPECT_EQ(map.Row(-3), 300 - m.Bottom);

    // The axis lines beside the drawing area, the tick texts and the units beyond them.
    const int axisX = m.Left - 4, axisY = 300 - m.Bottom + 4;
    EXPECT_EQ(DarkIn(image, QRect(axisX, m.Top, 1, axisY - m.Top)), axisY - m.Top);
    EXPECT_EQ(DarkIn(image, QRect(axisX, axisY, 410 - m.Right - axisX, 1)), 410 - m.Right - axisX);
    EXPECT_GT(DarkIn(image, QRect(0, m.Top, axisX - 5, axisY - m.Top)), 50);
    EXPECT_GT(DarkIn(image, QRect(m.Left, axisY + 6, 410 - m.Left, 300 - axisY - 6)), 50);

    // The readout reads the drawing area's corners.
    const auto readout = [plot](QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), plot->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        return plot->MousePos()->text();
    };
    EXPECT_EQ(readout({m.Left, 300 - m.Bottom}), "0.20 : -3.00");
    EXPECT_EQ(readout({410 - m.Right, m.Top}), "100.00 : 5.00");
    EXPECT_EQ(readout({m.Left - 1, 150}), "");

    // Without units the margins shrink to the texts alone.
    plot->SetUnits({});
    const TPlotMargins bare = plot->DrawingMargins(plot->size());
    EXPECT_LT(bare.Left, m.Left);
    EXPECT_LT(bare.Bottom, m.Bottom);
}

TEST_F(PlotAxes, NewWindowsStartAsTheOptionsSay) {
    TPlot::SetNewWindowAxes(true);
    TPlot* plot = Sweep();
    EXPECT_TRUE(plot->Axes());
    EXPECT_TRUE(plot->AxesAction()->isChecked());
    EXPECT_EQ(plot->Units().X, "ms");
    EXPECT_EQ(plot->Units().Y, "mV");
    TPlot::SetNewWindowAxes(false);
    EXPECT_FALSE(Sweep()->Axes());
    EXPECT_TRUE(plot->Axes()); // open windows keep theirs
}

TEST_F(PlotAxes, FlatValuesGetOneTickAndNoFailure) {
    // A single block of Frames -> Plot: one x value and one y value.
    TPlotSeries data(2);
    data[0].Add(7.5);
    data[1].Add(-1);
    TPlot* plot = ShowPlot("flat", data, {"min", "mV"});
    plot->SetAxes(true);
    plot->resize(410, 300);
    const QImage image = plot->Picture();
    EXPECT_TRUE(plot->HasCurves());
    const TPlotMargins m = plot->DrawingMargins(plot->size());
    EXPECT_GT(DarkIn(image, QRect(0, 0, m.Left - 5, 300)), 10); // the one y text, "-1"
}

// The names of the curves stand at the right of the axes, each line in its curve's colour, in the
// window and in its pictures; without the axes the window is drawn as it always was.
TEST_F(PlotAxes, ALegendNamesTheCurves) {
    TPlotSeries data(4);
    for (int j = 0; j <= 20; ++j) {
        data[0].Add(j);
        data[1].Add(j % 5);
        data[2].Add(10 - j % 7);
        data[3].Add(j * 0.5);
    }
    TPlot* plain = ShowPlot("plain", data, {"s", "pA"});
    plain->resize(410, 300);
    TPlot* plot = ShowPlot("named", data, {"s", "pA"}, {"2 Peak (pA)", "3 Mean (pA)", "4 Area"});
    plot->resize(410, 300);
    ProcessEvents();
    EXPECT_EQ(plot->CurveNames().size(), 3);
    // Without axes: no legend, the picture of the window without names.
    EXPECT_TRUE(plot->LegendRect(plot->size()).isEmpty());
    EXPECT_EQ(plot->Picture(), plain->Picture());

    plot->SetAxes(true);
    plain->SetAxes(true);
    const QRect legend = plot->LegendRect(plot->size());
    ASSERT_FALSE(legend.isEmpty());
    const TPlotMargins m = plot->DrawingMargins(plot->size());
    const TPlotMargins bare = plain->DrawingMargins(plain->size());
    // At the right, beyond the drawing area, one line per name.
    EXPECT_GT(m.Right, bare.Right + 40);
    EXPECT_EQ(m.Left, bare.Left);
    EXPECT_GT(legend.left(), 410 - m.Right);
    EXPECT_LT(legend.right(), 410);
    EXPECT_EQ(legend.height(), 3 * plot->fontMetrics().height());
    const QImage image = plot->Picture();
    const int line = plot->fontMetrics().height();
    for (int i = 0; i < 3; ++i) {
        const QPoint sample(legend.left() + 5, legend.top() + i * line + line / 2);
        EXPECT_EQ(image.pixelColor(sample), Rgb(PlotColor(i))) << i;
        // The name after it, in the same colour (its text smoothed into the background).
        const QColor colour = Rgb(PlotColor(i));
        const QColor background = plot->palette().color(QPalette::Button);
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        int named = 0;
        for (int x = legend.left() + 20; x <= legend.right(); ++x)
            for (int y = legend.top() + i * line; y < legend.top() + (i + 1) * line; ++y) {
                const QColor c = image.pixelColor(x, y);
                named += distance(c, colour) < distance(c, background);
            }
        EXPECT_GT(named, 20) << i;
    }
    // The curves keep to the drawing area, left of the legend.
    const TPlotMapping map(plot->Ranges(), 410, 300, m);
    EXPECT_LT(map.Column(20), legend.left() - 8);
    // The saved pictures hold it: the SVG writes the names.
    EXPECT_TRUE(plot->SvgPicture().contains("2 Peak (pA)"));
    EXPECT_FALSE(plain->SvgPicture().contains("Peak"));
}

// More names than lines fit: the last line that fits tells how many more there are.
TEST_F(PlotAxes, ALegendOfManyCurvesSaysHowManyMore) {
    TPlotSeries data(61);
    QStringList names;
    for (int c = 0; c <= 60; ++c)
        for (int j = 0; j < 3; ++j) data[static_cast<std::size_t>(c)].Add(c == 0 ? j : c + j);
    for (int c = 1; c <= 60; ++c) names << QString("%1 Peak (pA)").arg(c + 1);
    TPlot* plot = ShowPlot("many", data, {"s", "pA"}, names);
    plot->resize(410, 300);
    plot->SetAxes(true);
    ProcessEvents();
    const QRect legend = plot->LegendRect(plot->size());
    const int line = plot->fontMetrics().height();
    const int lines = legend.height() / line;
    EXPECT_LT(lines, 60);
    EXPECT_GT(lines, 5);
    EXPECT_LE(legend.bottom(), 300 - plot->DrawingMargins(plot->size()).Bottom);
    EXPECT_TRUE(plot->SvgPicture().contains(QString("... %1 more").arg(60 - lines + 1).toUtf8()));
}
