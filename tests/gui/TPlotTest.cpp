// The plot window offscreen: painted pixels, the readout, data errors, placement, pictures.
#include "gui/export/TPlot.h"
#include "core/export/PlotColor.h"
#include "core/export/TPlotMapping.h"
#include "gui/base/TQuestions.h"
#include "gui/export/TPlotWindows.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace {
TPlotData Reals(std::initializer_list<double> values) {
    TPlotData d;
    for (double v : values) d.Add(v);
    return d;
}

QColor Rgb(const TRgb& c) {
    return QColor(c.Red, c.Green, c.Blue);
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class PlotWindow : public ::testing::Test {
protected:
    void SetUp() override { TPlot::SetPlacementHooks({}); }
    void TearDown() override {
        // The hooks of a test refer to its locals, which are gone by now.
        TPlot::SetPlacementHooks({});
        TPlotWindows::Instance().CloseAll();
        ProcessEvents();
    }

    // A plot window of exactly 410 x 300 client pixels with the data.
    TPlot* Plot410x300(const TPlotSeries& data) {
        TPlot* plot = ShowPlot("test", data);
        plot->resize(410, 300);
        ProcessEvents();
        EXPECT_EQ(plot->size(), QSize(410, 300));
        return plot;
    }

    static QString ReadoutAt(TPlot* plot, QPoint p) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), plot->mapToGlobal(QPointF(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        return plot->MousePos()->text();
    }

    TScriptedQuestions m_Questions;
    TQuestionsScope m_Scope{&m_Questions};
};
} // namespace

TEST_F(PlotWindow, CurvesLandOnTheMappedPixels) {
    // 501 points, x from 0.2 to 100; a second curve, red, drawn over the first.
    TPlotSeries data(3);
    for (int j = 0; j <= 500; ++j) {
        data[0].Add(0.2 + j * (99.8 / 500));
        data[1].Add(std::sin(j * 0.03));
        data[2].Add(-2 + j * 0.001);
    }
    TPlot* plot = Plot410x300(data);
    const QImage image = plot->grab().toImage();
    ASSERT_EQ(image.size(), QSize(410, 300));
    const TPlotMapping map(plot->Ranges(), 410, 300);
    EXPECT_EQ(map.Column(0.2), 10);
    EXPECT_EQ(map.Column(100), 400);
    EXPECT_EQ(map.Row(-2), 290);
    EXPECT_EQ(map.Row(1), 10);
    int black = 0;
    for (int j = 0; j <= 500; ++j) {
        const QPoint p(map.Column(data[0].Get(j)), map.Row(data[1].Get(j)));
        if (image.pixelColor(p) == Rgb(PlotColor(0))) ++black;
        EXPECT_EQ(image.pixelColor(map.Column(data[0].Get(j)), map.Row(data[2].Get(j))),
                  Rgb(PlotColor(1)))
            << j;
    }
    EXPECT_GE(black, 495); // a few points lie under the red line
    EXPECT_EQ(image.pixelColor(10, 290), Rgb(PlotColor(1)));
    // Margins stay background.
    const QColor background = plot->palette().color(QPalette::Button);
    for (QPoint p :
         {QPoint(9, 290), QPoint(401, 150), QPoint(200, 9), QPoint(200, 291), QPoint(0, 0)})
        EXPECT_EQ(image.pixelColor(p), background) << p.x() << "," << p.y();
    // Aliased drawing: only curve colours and the background occur.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 410; ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_TRUE(c == background || c == Rgb(PlotColor(0)) || c == Rgb(PlotColor(1)))
                << x << "," << y;
        }
}

TEST_F(PlotWindow, ReadoutAtCornersAndOutside) {
    TPlot* plot = Plot410x300({Reals({0.2, 50, 100}), Reals({-3, 5, 0})});
    EXPECT_TRUE(plot->MousePos()->text().isEmpty());
    EXPECT_EQ(plot->MousePos()->pos(), QPoint(4, 4));
    EXPECT_EQ(ReadoutAt(plot, {10, 290}), "0.20 : -3.00");
    EXPECT_EQ(ReadoutAt(plot, {400, 10}), "100.00 : 5.00");
    EXPECT_EQ(ReadoutAt(plot, {205, 150}), "50.10 : 1.00");
    EXPECT_EQ(ReadoutAt(plot, {9, 50}), "");
    EXPECT_EQ(ReadoutAt(plot, {205, 291}), "");
    EXPECT_FALSE(plot->MousePos()->isVisible());
    ReadoutAt(plot, {10, 290});
    const QImage image = plot->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)); // the readout stands on white
}

TEST_F(PlotWindow, FlatDataDrawsOnTheMiddleLine) {
    TPlot* plot = Plot410x300({Reals({0, 1, 2}), Reals({5, 5, 5})});
    const QImage image = plot->grab().toImage();
    for (int x : {10, 205, 400}) EXPECT_EQ(image.pixelColor(x, 150), QColor(Qt::black)) << x;
    ProcessEvents();
    EXPECT_TRUE(plot->HasCurves());
    EXPECT_TRUE(m_Questions.Asked.empty());
    EXPECT_EQ(ReadoutAt(plot, {300, 20}), QString("%1 : 5.00").arg(290.0 / 390 * 2, 0, 'f', 2));
}

TEST_F(PlotWindow, RendersTheSameCurvesIntoEveryThirtyTwoBitImage) {
    // A short curve drawn point by point and a long one drawn by columns.
    TPlotSeries data(3);
    for (int j = 0; j < 5000; ++j) {
        data[0].Add(j * 0.01);
        data[1].Add(std::sin(j * 0.002));
    }
    for (double y : {-1.0, 1.0, 0.0}) data[2].Add(y);
    TPlot* plot = Plot410x300(data);
    const auto render = [&](QImage::Format format) {
        QImage image(plot->size(), format);
        QPainter painter(&image);
        plot->Render(painter, plot->size());
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage expected = render(QImage::Format_RGB32);
    int drawn[2] = {0, 0};
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            for (int c = 0; c < 2; ++c) drawn[c] += expected.pixelColor(x, y) == Rgb(PlotColor(c));
    EXPECT_GT(drawn[0], 390);
    EXPECT_GT(drawn[1], 100);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
        EXPECT_TRUE(render(format) == expected) << format;
}

TEST_F(PlotWindow, XValuesOnlyLeaveNoWindow) {
    int stored = 0;
    TPlot::SetPlacementHooks({[] { return QString(); }, [&](const QString&) { ++stored; }});
    const auto before = QApplication::topLevelWidgets().size();
    try {
        ShowPlot("x only", {Reals({1, 2, 3})});
        FAIL() << "no error";
    } catch (const ERDataListError& e) {
        EXPECT_STREQ(e.what(), "RData index out of bounds");
    }
    ProcessEvents();
    EXPECT_TRUE(TPlotWindows::Instance().Plots().empty());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    EXPECT_EQ(stored, 0);
}

TEST_F(PlotWindow, PaintingErrorDropsCurvesAndIsReportedOnce) {
    // A curve longer than the x values cannot be drawn.
    TPlot* plot = Plot410x300({Reals({0, 1}), Reals({0, 1, 2})});
    plot->grab();
    plot->grab();
    ProcessEvents();
    EXPECT_FALSE(plot->HasCurves());
    ASSERT_EQ(m_Questions.Asked.size(), 1u);
    EXPECT_EQ(m_Questions.Asked[0].Text, "RData index out of bounds");
    EXPECT_EQ(m_Questions.Asked[0].Style, TMsgStyle::Error);
    plot->grab();
    ProcessEvents();
    EXPECT_EQ(m_Questions.Asked.size(), 1u);
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(ReadoutAt(plot, {400, 10}), "1.00 : 2.00");
}

TEST_F(PlotWindow, ClosingDestroysAndHandsBackThePlacement) {
    QString saved = "5,6,500,350,";
    TPlot::SetPlacementHooks({[&] { return saved; }, [&](const QString& text) { saved = text; }});
    QPointer<TPlot> plot = ShowPlot("first", {Reals({0, 1}), Reals({0, 1})});
    ProcessEvents();
    EXPECT_EQ(plot->windowTitle(), "first");
    EXPECT_EQ(plot->size(), QSize(500, 350));
    plot->resize(333, 222);
    ProcessEvents();
    plot->close();
    ProcessEvents();
    EXPECT_TRUE(plot.isNull());
    EXPECT_TRUE(saved.endsWith(",333,222,")) << saved.toStdString();
    TPlot* next = ShowPlot("second", {Reals({0, 1}), Reals({0, 1})});
    ProcessEvents();
    EXPECT_EQ(next->size(), QSize(333, 222));
}

TEST_F(PlotWindow, PlacementTextDefaultsAndMaximizedFlag) {
    TPlot plot;
    plot.ApplyPlacementText("");
    EXPECT_EQ(plot.size(), QSize(410, 320));
    EXPECT_FALSE(plot.StartsMaximized());
    plot.ApplyPlacementText("a,20,,300,");
    EXPECT_EQ(plot.size(), QSize(410, 300));
    plot.ApplyPlacementText("120,80,600,450,m");
    EXPECT_EQ(plot.size(), QSize(600, 450));
    EXPECT_TRUE(plot.StartsMaximized());
    plot.ApplyPlacementText("10,20,30");
    EXPECT_EQ(plot.size(), QSize(410, 320));
    EXPECT_FALSE(plot.StartsMaximized());
    // Read as the other windows read theirs: a blank after a number, or a number past a window
    // coordinate's range, is not a number.
    plot.ApplyPlacementText("1,2,640 ,40000,");
    EXPECT_EQ(plot.size(), QSize(410, 320));
}

TEST_F(PlotWindow, SavedPicturesHaveTheWindowsSizeAndType) {
    TTempDir dir;
    TPlot* plot = Plot410x300({Reals({0, 1, 2}), Reals({0, 2, 1})});
    plot->setWindowTitle("a<b & c");
    const QString png = QString::fromStdString((dir / "plot.png").string());
    const QString svg = QString::fromStdString((dir / "plot.SVG").string());
    const QString bare = QString::fromStdString((dir / "bare").string());
    m_Questions.FileAnswers = {png, svg, bare};
    plot->SavePictureAction()->trigger();
    plot->SavePictureAction()->trigger();
    plot->SavePictureAction()->trigger();
    ASSERT_EQ(m_Questions.Asked.size(), 3u);
    EXPECT_EQ(m_Questions.Asked[0].Kind, "save");

    QImageReader reader(png);
    EXPECT_EQ(reader.format(), "png");
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(410, 300));
    EXPECT_EQ(image.pixelColor(205, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(400, 150), QColor(Qt::black));

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 410, 300));
    const std::string svgText = ReadFileBytes(dir / "plot.SVG");
    EXPECT_NE(svgText.find("width=\"108.479mm\" height=\"79.375mm\""),
              std::string::npos); // 410 x 300 at 96 dpi
    EXPECT_NE(svgText.find("<polyline"), std::string::npos);

    EXPECT_EQ(QImageReader(bare + ".png").format(), "png");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
              3); // no temporary left
}

TEST_F(PlotWindow, SaveErrorNamesTheFileAndCancelWritesNothing) {
    TTempDir dir;
    TPlot* plot = Plot410x300({Reals({0, 1}), Reals({0, 1})});
    const QString bad = QString::fromStdString((dir / "missing" / "plot.png").string());
    m_Questions.FileAnswers = {bad, QString()};
    plot->SavePictureAction()->trigger();
    ASSERT_EQ(m_Questions.Asked.size(), 2u);
    EXPECT_EQ(m_Questions.Asked[1].Kind, "message");
    EXPECT_TRUE(m_Questions.Asked[1].Text.contains("plot.png"))
        << m_Questions.Asked[1].Text.toStdString();
    plot->SavePictureAction()->trigger(); // cancelled
    EXPECT_EQ(m_Questions.Asked.size(), 3u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(PlotWindow, CopyPictureToClipboard) {
    TPlot* plot = Plot410x300({Reals({0, 1, 2}), Reals({0, 2, 1})});
    plot->CopyPictureAction()->trigger();
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(410, 300));
    EXPECT_EQ(image.pixelColor(10, 290), QColor(Qt::black));
}

// A value that is not a number (a measurement that found nothing) leaves its point out and breaks
// the curve: nothing where it would be, no line across it, and a lone point between two gaps
// still shows; in x as in y.
TEST_F(PlotWindow, PointsThatAreNotNumbersLeaveGaps) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TPlot* plot = Plot410x300({Reals({0, 1, 2, 3, 4, 5, 6, 7}), Reals({1, 3, nan, 3, nan, 2, 2, 1}),
                               Reals({0, 0, 0, 0, 0, 0, 0, 0})});
    EXPECT_EQ(plot->Ranges().YMin, 0);
    EXPECT_EQ(plot->Ranges().YRange, 3);
    const QImage image = plot->Picture();
    const TPlotMapping map(plot->Ranges(), 410, 300);
    const QColor black = Rgb(PlotColor(0));
    const QColor background = plot->palette().color(QPalette::Button);
    // The points that are there, the lone one at x = 3 among them.
    for (const auto& [x, y] : {std::pair{0.0, 1.0}, {1.0, 3.0}, {3.0, 3.0}, {5.0, 2.0}, {7.0, 1.0}})
        EXPECT_EQ(image.pixelColor(map.Column(x), map.Row(y)), black) << x;
    // No line from x = 1 to x = 3 over the gap, nor from 3 to 5; nothing drawn at the row where a
    // NaN would have gone (the bottom, taken by the red curve at 0, stays red).
    EXPECT_EQ(image.pixelColor(map.Column(2), map.Row(3)), background);
    EXPECT_EQ(image.pixelColor(map.Column(4), map.Row(2.5)), background);
    EXPECT_EQ(image.pixelColor(map.Column(2), map.Row(0)), Rgb(PlotColor(1)));
    EXPECT_EQ(image.pixelColor(map.Column(6), map.Row(2)), black); // the line from 5 to 6 and on

    // x that is not a number: its point goes from every curve.
    TPlot* xGap = Plot410x300({Reals({0, nan, 2}), Reals({0, 1, 2})});
    const QImage xImage = xGap->Picture();
    const TPlotMapping xMap(xGap->Ranges(), 410, 300);
    EXPECT_EQ(xImage.pixelColor(xMap.Column(0), xMap.Row(0)), black);
    EXPECT_EQ(xImage.pixelColor(xMap.Column(2), xMap.Row(2)), black);
    EXPECT_EQ(xImage.pixelColor(xMap.Column(1), xMap.Row(1)), background);
    EXPECT_TRUE(xGap->HasCurves());
}
