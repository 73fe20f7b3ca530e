// The program's settings: defaults, the encodings of every key, the bytes written, rewriting that
// keeps other keys, the plot placement, the export options of the batch tool.
#include "core/settings/TSettings.h"
#include "core/base/Errors.h"
#include "support/IniText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace std::string_literals;

namespace {

// Stands in for the program's own folder, which is the default of all five folder settings.
const std::string kProgramDir = "/opt/tervako/bin/";

// Parses the existing text, writes the settings over it and returns the result, so merging can be
// tested without a file on disk. With no existing text the result is what a new file would hold.
std::string Written(const TSettings& settings, const std::string& existing = "") {
    TIniFile ini = FromText(existing);
    settings.Write(ini);
    return ToText(ini);
}

} // namespace

// GoogleTest finds this by argument-dependent lookup and uses it to print settings in failed
// comparisons. It has to stay outside the unnamed namespace, where that lookup would not find it.
// Settings that Write leaves out, such as a plot placement whose flag is off, are missing from the
// printed text even when they are what differs.
void PrintTo(const TSettings& s, std::ostream* out) {
    *out << Written(s);
}

TEST(TSettings, DefaultsWithoutAFile) {
    TTempDir dir;
    const TSettings s = LoadSettings(dir / "none.ini", kProgramDir);
    // This comparison alone would still pass if a default were changed by accident, so the values
    // are also spelled out one by one below.
    EXPECT_EQ(s, TSettings::Defaults(kProgramDir));
    EXPECT_EQ(s.PlaceMain, "1,1,550,400,p");
    EXPECT_EQ(s.PlaceFrames, "1,1,400,300,p");
    EXPECT_EQ(s.PlacePlot, "");
    EXPECT_FALSE(s.BlackWhite);
    EXPECT_EQ(s.Columns, 4);
    EXPECT_EQ(s.Rows, 4);
    EXPECT_TRUE(s.ShowTime);
    EXPECT_TRUE(s.ShowComment);
    EXPECT_FALSE(s.ShowGrid);
    EXPECT_EQ(s.GridVertical, 4);
    EXPECT_EQ(s.GridHorisontal, 4);
    EXPECT_EQ(s.Increment, 50);
    EXPECT_EQ(s.XTitle, "ms");
    EXPECT_EQ(s.YTitle, "mV");
    EXPECT_FALSE(s.TileVertical);
    EXPECT_EQ(s.ExpoExt, "txt");
    EXPECT_EQ(EncodeExportOptions(s.Export), "011130");
    EXPECT_TRUE(s.SavePlaceMain);
    EXPECT_FALSE(s.SavePlacePlot);
    EXPECT_TRUE(s.SavePlaceFrames);
    // Pointers let one loop check all five folders without copying them.
    for (const auto* dirText : {&s.InDir, &s.OutDir, &s.ExpDir, &s.MInDir, &s.TxtDir})
        EXPECT_EQ(*dirText, kProgramDir);
}

// One key in the file; every other setting must stay at its default.
TEST(TSettings, ReadingEachEncoding) {
    // A case pairs a file's text with the change it makes to the defaults. An empty function means
    // that the text must have no effect, because the key is unknown or its value is rejected.
    struct Case {
        std::string text;
        std::function<void(TSettings&)> expect;
    };
    // Longer than the 255 characters a title may have, to show the cut.
    const std::string longTitle(300, 'y');
    // Numbers out of range are treated in different ways. Columns and rows are held between 1 and
    // 20, so 99 gives 20 and 0 gives 1. Grid lines and the scale step wrap like a byte: 300 - 256
    // = 44, -1 gives 255 and 256 gives 0. Text that isn't wholly a number, such as "4x", leaves
    // the default. Section and key names match in any case but must otherwise be exact, and the
    // first of two equal keys counts.
    const std::vector<Case> cases{
        {"[Options]\nColumns=0x6", [](TSettings& s) { s.Columns = 6; }},
        {"[Options]\nRows=0X0a", [](TSettings& s) { s.Rows = 10; }},
        {"[Options]\nColumns=0", [](TSettings& s) { s.Columns = 1; }},
        {"[Options]\nColumns=99", [](TSettings& s) { s.Columns = 20; }},
        {"[Options]\nRows=-3", [](TSettings& s) { s.Rows = 1; }},
        {"[Options]\nRows=20", [](TSettings& s) { s.Rows = 20; }},
        {"[Options]\nColumns=six", [](TSettings&) {}},
        {"[Options]\nColumns=", [](TSettings&) {}},
        {"[Options]\nColumns=4x", [](TSettings&) {}},
        {"[Options]\nGridXLines=300", [](TSettings& s) { s.GridVertical = 44; }},
        {"[Options]\nGridYLines=-1", [](TSettings& s) { s.GridHorisontal = 255; }},
        {"[Options]\nScaleStep(%)=256", [](TSettings& s) { s.Increment = 0; }},
        {"[Options]\nScaleStep(%)=0x19", [](TSettings& s) { s.Increment = 25; }},
        {"[Options]\nScaleStep%=10", [](TSettings&) {}},
        {"[Options]\nB & W=5", [](TSettings& s) { s.BlackWhite = true; }},
        {"[Options]\nB & W=yes", [](TSettings&) {}},
        {"[Options]\nB&W=1", [](TSettings&) {}},
        {"[Options]\nTileVertical=-1", [](TSettings& s) { s.TileVertical = true; }},
        {"[Options]\nAccessories=011",
         [](TSettings& s) {
             // The digits stand for time, comment and grid in that order. The default is "110", so
             // "011" turns the time off and the grid on and leaves the comment as it was.
             s.ShowTime = false;
             s.ShowGrid = true;
         }},
        {"[Options]\nAccessories=x2y",
         [](TSettings& s) {
             // A character other than "1" reads as off, even "2". The grid is off by default, so
             // the "y" changes nothing. A missing digit differs from a wrong one: the shorter "0"
             // in the next case turns off the time and leaves the other two at their defaults.
             s.ShowTime = false;
             s.ShowComment = false;
         }},
        {"[Options]\nAccessories=0", [](TSettings& s) { s.ShowTime = false; }},
        {"[Options]\nAccessories=1111", [](TSettings& s) { s.ShowGrid = true; }},
        {"[Options]\nSavePlaces=010",
         [](TSettings& s) {
             // The digits stand for the main, plot and frames windows. The default is "101", so
             // "010" reverses all three.
             s.SavePlaceMain = false;
             s.SavePlacePlot = true;
             s.SavePlaceFrames = false;
         }},
        {"[Options]\nExport=2x1130", [](TSettings& s) { s.Export.ExportBlockTitle = 2; }},
        {"[Options]\nExport=100051",
         [](TSettings& s) { s.Export = {1, 0, false, 0, 5, true, {}}; }},
        {"[Options]\nMeasurePolarity=2",
         [](TSettings& s) { s.Export.Measure.Polarity = TPolarity::Down; }},
        {"[Options]\nMeasurePolarity=1",
         [](TSettings& s) { s.Export.Measure.Polarity = TPolarity::Up; }},
        {"[Options]\nMeasurePolarity=3", [](TSettings&) {}},
        {"[Options]\nMeasurePolarity=-1", [](TSettings&) {}},
        // The points are brought into their ranges, an even number of peak points up to the next
        // odd one.
        {"[Options]\nPeakPoints=7", [](TSettings& s) { s.Export.Measure.PeakPoints = 7; }},
        {"[Options]\nPeakPoints=4", [](TSettings& s) { s.Export.Measure.PeakPoints = 5; }},
        {"[Options]\nPeakPoints=0", [](TSettings&) {}},
        {"[Options]\nPeakPoints=500", [](TSettings& s) { s.Export.Measure.PeakPoints = 99; }},
        {"[Options]\nPeakPoints=three", [](TSettings&) {}},
        {"[Options]\nSlopePoints=12", [](TSettings& s) { s.Export.Measure.SlopePoints = 12; }},
        {"[Options]\nSlopePoints=1", [](TSettings&) {}},
        {"[Options]\nSlopePoints=100", [](TSettings& s) { s.Export.Measure.SlopePoints = 99; }},
        {"[Options]\nFitOffset=1",
         [](TSettings& s) { s.Export.Measure.FitOffset = TFitOffset::Baseline; }},
        {"[Options]\nFitOffset=2", [](TSettings&) {}},
        {"[Options]\nFitFrom=1",
         [](TSettings& s) { s.Export.Measure.FitFrom = TFitFrom::FrameStart; }},
        {"[Options]\nFitFrom=-1", [](TSettings&) {}},
        // Frames -> Plot against the number, a frame, or (for a number that names no choice) the
        // time.
        {"[Options]\nPlotAgainst=1", [](TSettings& s) { s.PlotAgainst.Axis = TPlotAxis::Number; }},
        {"[Options]\nPlotAgainst=7",
         [](TSettings& s) {
             // From 2 up to 98 the number is itself the number of the frame, while 0 and 1 are
             // taken by the time and the number. So 7 means frame 7, and 99 is out of range and
             // falls back to the time.
             s.PlotAgainst = {TPlotAxis::Frame, 7};
         }},
        {"[Options]\nPlotAgainst=98",
         [](TSettings& s) {
             s.PlotAgainst = {TPlotAxis::Frame, 98};
         }},
        {"[Options]\nPlotAgainst=99", [](TSettings&) {}},
        {"[Options]\nPlotAgainst=-1", [](TSettings&) {}},
        {"[Options]\nPlotAgainst=frame", [](TSettings&) {}},
        {"[Options]\nSegment(ms)=250", [](TSettings& s) { s.SegmentMs = 250; }},
        {"[Options]\nSegment(ms)=0", [](TSettings& s) { s.SegmentMs = 0; }},
        {"[Options]\nSegment(ms)=-5", [](TSettings&) {}},
        {"[Options]\nExpoExt=text", [](TSettings& s) { s.ExpoExt = "tex"; }},
        // A file written before "txt" was the default keeps its extension.
        {"[Options]\nExpoExt=dat", [](TSettings& s) { s.ExpoExt = "dat"; }},
        {"[Options]\nExpoExt=\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F",
         [](TSettings& s) { s.ExpoExt = "\xC3\xA4\xC3\xB6\xC3\xBC"; }},
        {"[Options]\nExpoExt=", [](TSettings& s) { s.ExpoExt = ""; }},
        // A cut that ends in a blank keeps none, as the file would not.
        {"[Options]\nExpoExt=d  ab", [](TSettings& s) { s.ExpoExt = "d"; }},
        {"[Options]\nYTitle=" + std::string(254, 'y') + " z",
         [](TSettings& s) { s.YTitle = std::string(254, 'y'); }},
        {"[Options]\nXTitle=s", [](TSettings& s) { s.XTitle = "s"; }},
        {"[Options]\nYTitle=" + longTitle, [](TSettings& s) { s.YTitle = std::string(255, 'y'); }},
        {"[Places]\nMain=10,20,600,500,m", [](TSettings& s) { s.PlaceMain = "10,20,600,500,m"; }},
        {"[Places]\nFramesDialog=", [](TSettings& s) { s.PlaceFrames = ""; }},
        {"[Places]\nPlot=5,5,300,200,p", [](TSettings& s) { s.PlacePlot = "5,5,300,200,p"; }},
        // A window too small to use, or of a negative size, is read as no placement at all.
        {"[Places]\nMain=10,20,0,0,m\nFramesDialog=1,1,-400,300,\nPlot=5,5,300,-1,",
         [](TSettings&) {}},
        {"[Places]\nMain=10,20,99,500,\nFramesDialog=1,1,400,59,p", [](TSettings&) {}},
        {"[Places]\nMain=10,20,100,60,", [](TSettings& s) { s.PlaceMain = "10,20,100,60,"; }},
        {"[Pathes]\nInDir=/data/in", [](TSettings& s) { s.InDir = "/data/in"; }},
        {"[Pathes]\nTxtDir=/data/lists", [](TSettings& s) { s.TxtDir = "/data/lists"; }},
        {"[Paths]\nInDir=/data/in", [](TSettings&) {}},
        {"[options]\r\ncolumns = 7\r\nCOLUMNS=8\r\n", [](TSettings& s) { s.Columns = 7; }},
        {"[Events]\nMethod=0", [](TSettings& s) { s.Events.Method = TEventMethod::Threshold; }},
        {"[Events]\nMethod=3", [](TSettings&) {}},
        {"[Events]\nLevel=-35.25", [](TSettings& s) { s.Events.Level = -35.25; }},
        {"[Events]\nLevel= 1e1 ", [](TSettings& s) { s.Events.Level = 10; }},
        {"[Events]\nLevel=-35,25", [](TSettings&) {}},
        {"[Events]\nLevel=inf", [](TSettings&) {}},
        {"[Events]\nLevel=nan", [](TSettings&) {}},
        {"[Events]\nRelativeLevel=1\nLevelSDs=3.5",
         [](TSettings& s) {
             // The switch and the value it goes with are separate keys, so they are tested
             // together here. LevelSDs must be above zero: the next case shows that 0 leaves the
             // default.
             s.Events.RelativeLevel = true;
             s.Events.LevelSDs = 3.5;
         }},
        {"[Events]\nLevelSDs=0", [](TSettings&) {}},
        {"[Events]\nRefractory(ms)=0", [](TSettings& s) { s.Events.RefractoryMs = 0; }},
        {"[Events]\nRefractory(ms)=-1", [](TSettings&) {}},
        {"[Events]\nRate(per ms)=12.5", [](TSettings& s) { s.Events.Rate = 12.5; }},
        {"[Events]\nAHP(ms)=20000", [](TSettings&) {}},
        {"[Events]\nTauRise(ms)=0.25\nTauDecay(ms)=12",
         [](TSettings& s) {
             // Both time constants take fractions. A decay of zero is rejected in the case that
             // follows.
             s.Events.TauRiseMs = 0.25;
             s.Events.TauDecayMs = 12;
         }},
        {"[Events]\nTauDecay(ms)=0", [](TSettings&) {}},
        {"[Events]\nPolarity=2", [](TSettings& s) { s.Events.Polarity = TPolarity::Down; }},
        {"[Events]\nPolarity=-1", [](TSettings&) {}},
        {"[Events]\nCriterion=3", [](TSettings& s) { s.Events.Criterion = 3; }},
        {"[Events]\nLowpass(Hz)=1e3", [](TSettings& s) { s.Events.LowpassHz = 1000; }},
        {"[Events]\nLowpass(Hz)=-500", [](TSettings&) {}},
        {"[Events]\nSigmas=4.5", [](TSettings& s) { s.Events.Sigmas = 4.5; }},
        {"[Events]\nBaseline(ms)=2", [](TSettings& s) { s.Events.BaselineMs = 2; }},
        {"[Events]\nPeakPoints=5\nSlopePoints=7",
         [](TSettings& s) {
             // These keys are stricter than those of the same name under [Options]. There 4 peak
             // points become 5 and out-of-range slope points are brought into range or fall to the
             // default, whereas here an even 4 and a 1 leave the defaults untouched.
             s.Events.PeakPoints = 5;
             s.Events.SlopePoints = 7;
         }},
        {"[Events]\nPeakPoints=4\nSlopePoints=1", [](TSettings&) {}},
        {"[Events]\nExtractBefore(ms)=0\nExtractAfter(ms)=12.5",
         [](TSettings& s) {
             // The two values are the times before and after an event. Zero is allowed; the
             // negative and the very large value in the next case leave both defaults in place.
             s.EventExtract = {0, 12.5};
         }},
        {"[Events]\nExtractBefore(ms)=-1\nExtractAfter(ms)=1e5", [](TSettings&) {}},
    };
    // Each case starts from fresh defaults, and the settings are compared as a whole, so a key
    // that also disturbed another setting would fail here. The text of the case is printed to tell
    // which one it was.
    for (const auto& c : cases) {
        TSettings expected = TSettings::Defaults(kProgramDir);
        c.expect(expected);
        EXPECT_EQ(TSettings::Read(FromText(c.text), kProgramDir), expected) << c.text;
    }
}

TEST(TSettings, WritesEveryKeyInOrderWithLiteralNames) {
    // Compares the exact bytes: section order, key order, CRLF line ends and the blank line
    // between sections. Plot is absent because its flag is off by default, and there is no
    // [Recent] section because the list is empty. The odd spelling "Pathes" has to stay, since
    // reading ignores a section called "Paths" and existing files would lose their folders.
    EXPECT_EQ(Written(TSettings::Defaults("/opt/t/")), "[Places]\r\n"
                                                       "Main=1,1,550,400,p\r\n"
                                                       "FramesDialog=1,1,400,300,p\r\n"
                                                       "\r\n"
                                                       "[Options]\r\n"
                                                       "B & W=0\r\n"
                                                       "Columns=4\r\n"
                                                       "Rows=4\r\n"
                                                       "Accessories=110\r\n"
                                                       "GridXLines=4\r\n"
                                                       "GridYLines=4\r\n"
                                                       "ScaleStep(%)=50\r\n"
                                                       "XTitle=ms\r\n"
                                                       "YTitle=mV\r\n"
                                                       "TileVertical=0\r\n"
                                                       "ExpoExt=txt\r\n"
                                                       "Export=011130\r\n"
                                                       "SavePlaces=101\r\n"
                                                       "Segment(ms)=1000\r\n"
                                                       "PlotAxes=0\r\n"
                                                       "StretchToPane=0\r\n"
                                                       "MeasurePolarity=0\r\n"
                                                       "PeakPoints=1\r\n"
                                                       "SlopePoints=2\r\n"
                                                       "FitOffset=0\r\n"
                                                       "FitFrom=0\r\n"
                                                       "PlotAgainst=0\r\n"
                                                       "\r\n"
                                                       "[Pathes]\r\n"
                                                       "InDir=/opt/t/\r\n"
                                                       "OutDir=/opt/t/\r\n"
                                                       "ExpDir=/opt/t/\r\n"
                                                       "MInDir=/opt/t/\r\n"
                                                       "TxtDir=/opt/t/\r\n"
                                                       "\r\n"
                                                       "[Events]\r\n"
                                                       "Method=1\r\n"
                                                       "Level=-20\r\n"
                                                       "RelativeLevel=0\r\n"
                                                       "LevelSDs=5\r\n"
                                                       "Refractory(ms)=1\r\n"
                                                       "Rate(per ms)=20\r\n"
                                                       "AHP(ms)=5\r\n"
                                                       "TauRise(ms)=0.5\r\n"
                                                       "TauDecay(ms)=5\r\n"
                                                       "Polarity=0\r\n"
                                                       "Criterion=4\r\n"
                                                       "Lowpass(Hz)=500\r\n"
                                                       "Sigmas=4\r\n"
                                                       "Baseline(ms)=1\r\n"
                                                       "PeakPoints=1\r\n"
                                                       "SlopePoints=2\r\n"
                                                       "ExtractBefore(ms)=5\r\n"
                                                       "ExtractAfter(ms)=20\r\n");
}

TEST(TSettings, PlacesWrittenOnlyWhenTheirFlagIsOn) {
    TSettings s = TSettings::Defaults("/");
    // A usable placement, but the plot's flag is off by default, so no Plot key may appear.
    s.PlacePlot = "9,9,900,900,p";
    s.SavePlaceMain = false;
    s.PlaceMain = "2,2,600,500,m";
    // The old sizes are too small to be read as placements. They still have to survive when their
    // flag is off, because writing then leaves the key alone and doesn't judge its value.
    const std::string old = "[Places]\nMain=1,1,10,10,p\nFramesDialog=3,3,30,30,p\n";
    s.PlaceFrames = "4,4,400,400,p";
    std::string text = Written(s, old);
    // Main keeps the old line, as its flag is off, and FramesDialog takes the new one. Searching
    // for both lines as one string also checks that they keep their order.
    EXPECT_NE(text.find("Main=1,1,10,10,p\r\nFramesDialog=4,4,400,400,p\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Plot="), std::string::npos);

    // The flags are now the other way round, so the same old text must give the opposite result.
    s.SavePlaceMain = true;
    s.SavePlaceFrames = false;
    text = Written(s, old);
    EXPECT_NE(text.find("Main=2,2,600,500,m\r\nFramesDialog=3,3,30,30,p\r\n"), std::string::npos);
    // With no old file there is nothing to keep, so a flag that is off means that the key isn't
    // created at all.
    EXPECT_EQ(Written(s).find("FramesDialog"), std::string::npos);
}

TEST(TSettings, PlacementsOfNoUsableWindowAreNeverWritten) {
    // A window that was never shown has no size: its file keeps the place it held.
    TSettings s = TSettings::Defaults("/");
    // The flags of both windows are on by default, so it is the size alone that stops these
    // placements from being written.
    s.PlaceMain = "0,0,0,0,";
    s.PlaceFrames = "3,3,400,-300,";
    const std::string old = "[Places]\nMain=1,1,500,500,\n";
    const std::string text = Written(s, old);
    // rfind with position 0 can match only at the start, so this means "begins with". The blank
    // line straight after Main shows that no FramesDialog key was added.
    EXPECT_EQ(text.rfind("[Places]\r\nMain=1,1,500,500,\r\n\r\n[Options]\r\n", 0), 0u) << text;

    TTempDir dir;
    const auto file = dir / "tervako.ini";
    WritePlotPlacement(file, "5,5,600,400,");
    // The second placement is too small and must leave the first one in the file.
    WritePlotPlacement(file, "5,5,10,10,");
    EXPECT_EQ(ReadFileBytes(file), "[Places]\r\nPlot=5,5,600,400,\r\n");
    // Puts an unusable placement into the file directly, past the check in WritePlotPlacement, to
    // show that reading rejects it as well.
    WriteFileBytes(file, "[Places]\nPlot=5,5,10,10,\n");
    EXPECT_EQ(ReadPlotPlacement(file), "");
}

TEST(TSettings, RoundTripOfChangedValues) {
    // The folders are all replaced below, and the text is read back with another program folder. A
    // folder that was not written would come back as "/other/" and fail the comparison.
    TSettings s = TSettings::Defaults("/p/");
    s.PlaceMain = "5,6,700,800,m";
    s.PlaceFrames = "7,8,300,200,p";
    s.BlackWhite = true;
    // Columns and rows are set to the two ends of their range, 20 and 1, which must come back
    // unchanged.
    s.Columns = 20;
    s.Rows = 1;
    s.ShowTime = false;
    s.ShowComment = false;
    s.ShowGrid = true;
    // 255 and 0 are the ends of the range of a byte, the last values that don't wrap.
    s.GridVertical = 255;
    s.GridHorisontal = 0;
    s.Increment = 200;
    // The equals sign inside the value must survive: only the first one on a line separates the
    // key from its value. The recent file with " = " in its name tests the same.
    s.XTitle = "s & more = (%)";
    s.YTitle = "\xC2\xB5V";
    s.TileVertical = true;
    s.ExpoExt = "dat";
    // This replaces the measure options too, so Measure has to be assigned after it, as happens
    // further down.
    s.Export = {2, 0, false, 0, 5, true, {}};
    s.SavePlaceMain = true;
    s.SavePlacePlot = true;
    s.SavePlaceFrames = true;
    s.SegmentMs = 60000;
    s.InDir = "/data/in";
    s.OutDir = "/data/out dir";
    s.ExpDir = "/";
    s.MInDir = "/m";
    s.TxtDir = "/t";
    s.PlotAxes = true;
    s.StretchToPane = true;
    // Nine peak points are odd and within range, so reading leaves them alone. An even number
    // would come back as the next odd one and break the round trip.
    s.Export.Measure = {TPolarity::Down, 9, 5};
    s.RecentFiles = {"/data/b.dat", "/data/with = sign.dt"};
    s.Events.Method = TEventMethod::Deconvolution;
    s.Events.Level = -0.1; // a real that needs all its digits to read back the same
    s.Events.RelativeLevel = true;
    // One third has no finite decimal form, so the text must carry enough digits to give back
    // exactly the same double.
    s.Events.LevelSDs = 1.0 / 3;
    s.Events.RefractoryMs = 2.5;
    s.Events.Rate = 15;
    s.Events.AhpMs = 0;
    s.Events.TauRiseMs = 0.3;
    s.Events.TauDecayMs = 8.75;
    s.Events.Polarity = TPolarity::Up;
    s.Events.Criterion = 3.5;
    s.Events.LowpassHz = 250;
    s.Events.Sigmas = 4.5;
    s.Events.BaselineMs = 0.5;
    s.Events.PeakPoints = 3;
    s.Events.SlopePoints = 5;
    EXPECT_EQ(TSettings::Read(FromText(Written(s)), "/other/"), s);
}

TEST(TSettings, RecentFilesMostRecentFirstEachOnceAtMostEight) {
    TSettings s;
    // Each file goes to the front, and one already listed moves there and isn't added twice: "/a",
    // then "/b /a", then "/c /b /a", and the second "/a" gives "/a /c /b".
    for (const char* file : {"/a", "/b", "/c", "/a"}) s.AddRecentFile(file);
    EXPECT_EQ(s.RecentFiles, (std::vector<std::string>{"/a", "/c", "/b"}));
    // Nine more files push out the three older ones and also "/f1", which leaves "/f9" down to
    // "/f2".
    for (int i = 1; i <= 9; ++i) s.AddRecentFile("/f" + std::to_string(i));
    // The test must stop here if the size is wrong, as front and back on an empty vector are
    // undefined.
    ASSERT_EQ(s.RecentFiles.size(), kMaxRecentFiles);
    EXPECT_EQ(s.RecentFiles.front(), "/f9");
    EXPECT_EQ(s.RecentFiles.back(), "/f2");

    // Read: empty values and repeats skipped (the more recent place counts), keys past eight
    // ignored.
    const TSettings read = TSettings::Read(FromText("[Recent]\nFile1=/x\nFile2=\nFile3=/y\n"
                                                    "File4=/x\nFile9=/z\n"),
                                           "/");
    // File2 is empty, File4 repeats File1, and File9 lies past the eighth key, so two entries are
    // left.
    EXPECT_EQ(read.RecentFiles, (std::vector<std::string>{"/x", "/y"}));

    // Written one key each; keys of a longer list read before are emptied, none added.
    TSettings shorter;
    shorter.RecentFiles = {"/new"};
    const std::string text = Written(shorter, "[Recent]\nFile1=/x\nFile2=/y\nFile3=/z\n");
    // The surplus keys stay in the file with empty values. Reading skips empty values, so the list
    // still comes back with its single entry.
    EXPECT_NE(text.find("[Recent]\r\nFile1=/new\r\nFile2=\r\nFile3=\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("File4"), std::string::npos) << text;
    EXPECT_EQ(TSettings::Read(FromText(text), "/").RecentFiles, shorter.RecentFiles);
}

TEST(TSettings, SaveSettingsKeepsOtherKeysAndThePlotPlacement) {
    TTempDir dir;
    const auto file = dir / "tervako.ini";
    // The file has plain line feeds, no blank lines, a lower-case "columns", a key and a section
    // the program doesn't know, and a main placement too small to be read.
    WriteFileBytes(file, "[Places]\n"
                         "Plot=3,3,300,300,p\n"
                         "Main=1,1,10,10,p\n"
                         "[Options]\n"
                         "Mine=kept\n"
                         "columns=9\n"
                         "[Extra]\n"
                         "A=1\n");
    TSettings s = TSettings::Defaults("/p/");
    s.Columns = 5;
    SaveSettings(file, s);
    const std::string text = ReadFileBytes(file);
    // Known keys are changed where they stand and keep the spelling of the file, so "columns" gets
    // its 5 in place. Missing keys follow at the end of their section: FramesDialog after Main,
    // and "B & W" after "columns".
    EXPECT_EQ(text.rfind("[Places]\r\n"
                         "Plot=3,3,300,300,p\r\n"
                         "Main=1,1,550,400,p\r\n"
                         "FramesDialog=1,1,400,300,p\r\n"
                         "[Options]\r\n"
                         "Mine=kept\r\n"
                         "columns=5\r\n"
                         "B & W=0\r\n",
                         0),
              0u)
        << text;
    // Sections the file lacked come after its last one, set off by a blank line. The sections that
    // were there get none between them.
    EXPECT_NE(text.find("[Extra]\r\nA=1\r\n\r\n[Pathes]\r\n"), std::string::npos) << text;
    EXPECT_EQ(ReadPlotPlacement(file), "3,3,300,300,p");
    // The saved settings held no plot placement, but the file kept its own, and loading returns it
    // even though the plot's flag is off. The expected value has to include it.
    s.PlacePlot = "3,3,300,300,p";
    EXPECT_EQ(LoadSettings(file, "/p/"), s);
}

TEST(TSettings, PlotPlacementReadAndWrittenAlone) {
    TTempDir dir;
    const auto file = dir / "tervako.ini";
    // A missing file gives an empty placement and no exception.
    EXPECT_EQ(ReadPlotPlacement(file), "");
    WritePlotPlacement(file, "1,2,300,400,p");
    // Writing creates the file with this one key and none of the other settings.
    EXPECT_EQ(ReadFileBytes(file), "[Places]\r\nPlot=1,2,300,400,p\r\n");

    // The section is spelled in lower case and stands last. The new key must join it and not start
    // a second "[Places]". The line ends become CRLF, and the unusable Main stays as it was.
    WriteFileBytes(file, "[Options]\nColumns=7\n[places]\nMain=1,1,9,9,p\n");
    WritePlotPlacement(file, "5,6,700,800,m");
    EXPECT_EQ(ReadFileBytes(file),
              "[Options]\r\nColumns=7\r\n[places]\r\nMain=1,1,9,9,p\r\nPlot=5,6,700,800,m\r\n");
    EXPECT_EQ(ReadPlotPlacement(file), "5,6,700,800,m");
}

TEST(TSettings, GarbageFilesReadWithoutCrashing) {
    TTempDir dir;
    const auto file = dir / "tervako.ini";
    std::string blob;
    // Since 7919 is odd, any 256 bytes in a row hold every byte value once. The bytes are the same
    // on each run, so a failure can be repeated, and the product stays below 800 million, within a
    // 32-bit int.
    for (int i = 0; i < 100000; ++i) blob += static_cast<char>((i * 7919) % 256);
    // The last text holds a zero byte. The s suffix keeps its full length, where a plain C string
    // would end at that byte. The literal is split before the "5" because the hex escape would
    // otherwise take it in as another digit.
    for (const std::string& bytes :
         {blob, std::string(4096, '\x1A'), std::string(4096, '\0'),
          "[Options]\nColumns=\0\x1A"
          "5\nRows=99999999999999999999\nGridXLines=0xFFFFFFFFFF\nExport=\n"s}) {
        WriteFileBytes(file, bytes);
        const TSettings s = LoadSettings(file, kProgramDir);
        // Whatever the bytes were, columns and rows must come out within 1 to 20.
        EXPECT_GE(s.Columns, 1);
        EXPECT_LE(s.Columns, 20);
        EXPECT_GE(s.Rows, 1);
        EXPECT_LE(s.Rows, 20);
        // Saving goes over the same garbage file, so this also shows that what is left of it
        // doesn't change the settings when they are read again.
        SaveSettings(file, s);
        EXPECT_EQ(LoadSettings(file, kProgramDir), s);
    }
}

TEST(TSettings, FailedSaveLeavesTheOldFile) {
    TTempDir dir;
    const TSettings s = TSettings::Defaults("/p/");
    // A folder in the way of the file: nothing may change inside it.
    std::filesystem::create_directory(dir / "tervako.ini");
    // The target exists but is a folder, so it can't be written as a file. Both ways of saving
    // must report that with the same exception type.
    EXPECT_THROW(SaveSettings(dir / "tervako.ini", s), EInOutError);
    EXPECT_THROW(WritePlotPlacement(dir / "tervako.ini", "1,1,500,500,p"), EInOutError);
    // An empty folder also shows that no temporary file was left inside it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tervako.ini"));

    // The exception is caught by hand because its message is checked as well, which EXPECT_THROW
    // can't do.
    try {
        SaveSettings(dir / "missing" / "tervako.ini", s);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // The message must begin with this text and the full path; what follows is left open.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Unable to write to " + (dir / "missing" / "tervako.ini").string(), 0),
                  0u)
            << e.what();
    }
    // The listing shows that the failed saves neither created the "missing" folder nor left a
    // temporary file beside the target. One name is expected, so the unspecified order of the
    // iterator doesn't matter.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"tervako.ini"});
}

TEST(LoadExportOptions, FromASettingsFile) {
    TTempDir dir;
    const auto file = dir / "my.ini";
    try {
        // A missing file is an error here, unlike in LoadSettings, which answers with the
        // defaults. The message must name the file.
        LoadExportOptions(file);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // A file without an Export key is accepted and gives the default options.
    WriteFileBytes(file, "[Options]\nColumns=5\n");
    EXPECT_EQ(LoadExportOptions(file), TExportOptions{});
    // The section and key match in any case, blanks around the equals sign are ignored, and the
    // first of the two keys counts. In "2x0051" the "x" isn't a digit, so that option keeps its
    // default of 1 while the others are read as 2, off, 0, 5 and on.
    WriteFileBytes(file, "[OPTIONS]\r\nexport = 2x0051\r\nExport=011130\r\n");
    EXPECT_EQ(LoadExportOptions(file), (TExportOptions{2, 1, false, 0, 5, true, {}}));
    // The file has to go first so that a folder can take its name. The path then exists but can't
    // be read as a file, which must be an error too.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_THROW(LoadExportOptions(file), EInOutError);
}
