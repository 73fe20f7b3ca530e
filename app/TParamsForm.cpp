// TParamsForm: the "Options" dialog, editing the export and measure options, the grid view's
// settings, the unit texts, the tiling, the save-on-exit flags and the events on four pages;
// RunOptionsDialog runs it.
#include "app/TParamsForm.h"

#include "core/base/StrToInt.h"
#include "core/export/FramesExport.h"
#include "gui/base/TQuestions.h"
#include "gui/base/TRadioGroup.h"
#include "gui/base/TValueDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// Characters the user may type into each edit.
constexpr int kTitleLength = 2;      // the unit texts
// These limits bound only the number of characters typed, not the value: 999999 fits a grid-tick
// edit, and IntegersInRange is what refuses it, because the setting takes 0 to 255.
constexpr int kGridTicksLength = 6;  // the two grid-tick edits
constexpr int kScaleLength = 3;      // the scale step, percent
// Seven characters match the top of this edit's range in IntegersInRange, 9999999; a change to one
// calls for a change to the other.
constexpr int kSegmentLength = 7;    // the segment of continuous recordings, ms
// Two digits are enough for the point counts, whose ranges end at 99. The edit for the frame
// number to plot against shares this limit.
constexpr int kPointsLength = 2;     // the peak and slope points
constexpr int kPointsEditWidth = 30; // pixels: two digits
// Width of the short edits, pixels.
constexpr int kEditWidth = 56;
// The tab set's font height, pixels.
constexpr int kTabFontPixels = 11;

// "Events" has no accelerator: every letter of it names a control of another page.
const char* const kPageNames[] = {"&Export", "&View", "&General", "Events"};
// The index of "Events" in kPageNames, and also its index in Notebook and TabSet. The three agree
// because the constructor adds the pages in the order of this array.
constexpr int kEventsPage = 3;

// A text longer than the edit's limit (a unit text from the settings file, say) is shown whole
// and kept unless the user edits it; typing can never make the text longer than the limit.
void SetLimitedText(QLineEdit* edit, int limit, const QString& text) {
    // The limit has to be raised before the text is set, since QLineEdit cuts a text to its
    // maximum length. With a limit of 2, a stored "kHz" sets the maximum to 3 and survives, while
    // a later load of "ms" brings it back to 2.
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

// The parent widget owns the edit. The limit given here is a starting value that SetLimitedText
// sets again on each load.
QLineEdit* NewEdit(QWidget* parent, int limit) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(limit);
    edit->setFixedWidth(kEditWidth);
    return edit;
}

// Tight margins and spacing inside the groups, pixels: the pages must fit the fixed dialog.
constexpr int kGroupMargin = 4;
constexpr int kGroupSpacing = 4;

// Returns the layout with its own type, so that a caller can create, tighten and keep a
// QGridLayout or QHBoxLayout in one expression. Rows nested inside a group set their margins back
// to 0 afterwards, so that the group's margin is not added twice.
template <class TLayout> TLayout* Tight(TLayout* layout) {
    layout->setContentsMargins(kGroupMargin, kGroupMargin, kGroupMargin, kGroupMargin);
    layout->setSpacing(kGroupSpacing);
    return layout;
}

// Values from 0 to 255 pass unchanged; others wrap, so 300 gives 44 and -1 gives 255.
// IntegersInRange refuses such numbers when the dialog is accepted through done(), so wrapping
// concerns a caller that stores without going that way.
std::uint8_t Low8Bits(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Throws EConvertError when the text does not read as an integer. The focus handlers,
// IntegersInRange and EventsFault catch it where they call this; StoreOptionsDialog lets it pass
// to its caller, and RunOptionsDialog shows it as a message.
int EditInteger(const QLineEdit* edit) {
    return StrToInt(edit->text().toStdString());
}

// The events' edits of reals: the edit, the option's name in messages, where its value goes,
// which values it takes and how a message says so.
template <class TOptions> struct TEventReal {
    // Pointers to members rather than to objects, so one constant table serves whichever dialog
    // and options it is applied to: form->*Edit is the widget and options.*Field the number.
    QLineEdit* TParamsForm::*Edit;
    const char* Name;
    double TOptions::*Field;
    bool (*Usable)(double);
    // Ends the sentence "<text> is not ...", so it has to read as a noun phrase.
    const char* Takes;
};

// These five functions give the option checks the plain bool (*)(double) form that a table row
// holds. The limits themselves live in the IsEvent functions.
bool IsLevel(double v) {
    return IsEventLevel(v);
}
bool IsTime(double v) {
    return IsEventTime(v);
}
bool IsWindow(double v) {
    return IsEventWindow(v);
}
bool IsPositive(double v) {
    return IsEventPositive(v);
}
bool IsLowpass(double v) {
    return IsEventLowpass(v);
}

// The limits in these phrases are written out by hand and not derived from the checks, so a
// changed limit in an IsEvent function has to be repeated here or the message will mislead.
constexpr const char* kTime = "a time above 0 and at most 10000 ms";
constexpr const char* kWindow = "a time of 0 to 10000 ms";
constexpr const char* kPositive = "a number above 0";
// One row drives loading, checking and storing of an option, so a new real option needs a row here
// and an edit made in CreateEventsPage. The order of the rows is the order of checking, and so
// decides which of several faults is reported first.
const TEventReal<TEventOptions> kEventReals[] = {
    {&TParamsForm::EvLevelE, "Level", &TEventOptions::Level, IsLevel, "a number"},
    {&TParamsForm::EvLevelSDsE, "Level SDs", &TEventOptions::LevelSDs, IsPositive, kPositive},
    {&TParamsForm::EvRefractoryE, "Refractory", &TEventOptions::RefractoryMs, IsWindow, kWindow},
    {&TParamsForm::EvRateE, "Rate", &TEventOptions::Rate, IsPositive, kPositive},
    {&TParamsForm::EvAhpE, "AHP", &TEventOptions::AhpMs, IsWindow, kWindow},
    {&TParamsForm::EvTauRiseE, "Tau rise", &TEventOptions::TauRiseMs, IsTime, kTime},
    {&TParamsForm::EvTauDecayE, "Tau decay", &TEventOptions::TauDecayMs, IsTime, kTime},
    {&TParamsForm::EvCriterionE, "Criterion", &TEventOptions::Criterion, IsPositive, kPositive},
    {&TParamsForm::EvLowpassE, "Low-pass", &TEventOptions::LowpassHz, IsLowpass,
     "a frequency of at least 1 Hz"},
    {&TParamsForm::EvSigmasE, "Noise SDs", &TEventOptions::Sigmas, IsPositive, kPositive},
    {&TParamsForm::EvBaselineE, "Baseline", &TEventOptions::BaselineMs, IsWindow, kWindow},
};
// The extraction times live in another struct, and a pointer to a member of TEventExtract cannot
// share a table with pointers to members of TEventOptions. The code that walks both tables is
// therefore generic or written once for each.
const TEventReal<TEventExtract> kExtractReals[] = {
    {&TParamsForm::EvBeforeE, "Extract before", &TEventExtract::BeforeMs, IsWindow, kWindow},
    {&TParamsForm::EvAfterE, "Extract after", &TEventExtract::AfterMs, IsWindow, kWindow},
};

// RealText and EditReal both take the point from here, so what one writes the other reads by the
// same rule. It is a string and not a char because a locale's point may take more than one byte in
// UTF-8.
std::string DecimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? std::string(".") : point.toStdString();
}

// The shortest text that reads back as value, in the locale's decimals.
QString RealText(double value) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer cannot run out and the error code of to_chars is not looked at.
    char text[32];
    // to_chars writes no terminating zero, hence the string is built from the two ends. It takes
    // the shorter of the plain and the exponent form: 0.1 gives 0.1, 10000 stays 10000, and 100000
    // becomes 1e+05. It uses '.' whatever the locale, so the point is replaced afterwards and 0.1
    // shows as 0,1 where the comma is used.
    std::string shown(text, std::to_chars(text, text + sizeof text, value).ptr);
    if (const std::size_t at = shown.find('.'); at != std::string::npos)
        shown.replace(at, 1, DecimalPoint());
    return QString::fromStdString(shown);
}

// Empty when the text does not read as a number. StoreOptionsDialog dereferences the result
// without a test, which holds only because it calls EventsFault on the same texts first.
std::optional<double> EditReal(const QLineEdit* edit) {
    return ParseX(edit->text().toStdString(), DecimalPoint());
}

} // namespace

// The order of the steps matters: the pages come first because the tabs read their names, and the
// event filter is installed last because findChildren finds only the widgets that exist by then. A
// control created after that loop would not pass its keys and focus changes through eventFilter.
TParamsForm::TParamsForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Options");
    setFixedSize(kClientWidth, kClientHeight);

    Notebook = new QStackedWidget(this);
    // The stack takes ownership of each page, which is created without a parent. The order gives
    // the page numbers 0 to 3 that the rows of IntegersInRange and kEventsPage rely on.
    Notebook->addWidget(CreateExportPage());
    Notebook->addWidget(CreateViewPage());
    Notebook->addWidget(CreateGeneralPage());
    Notebook->addWidget(CreateEventsPage());

    // The tabs take the notebook's page names.
    TabSet = new QTabBar(this);
    // The tabs hang below the pages, which is why TabSet is the last item of the form's layout and
    // the bottom margin there is 0.
    TabSet->setShape(QTabBar::RoundedSouth);
    QFont tabFont = TabSet->font();
    tabFont.setPixelSize(kTabFontPixels);
    TabSet->setFont(tabFont);
    // A page's object name is its caption with the accelerator, so renaming a page object changes
    // its tab as well.
    for (int i = 0; i < Notebook->count(); ++i) TabSet->addTab(Notebook->widget(i)->objectName());
    // Connected after the tabs are added: adding the first one makes it current, and the stack
    // already shows page 0 by then.
    connect(TabSet, &QTabBar::currentChanged, this, [this](int index) { TabSetClick(index); });

    BtnOK = new QPushButton("&Ok", this);
    BtnCancel = new QPushButton("&Cancel", this);
    BtnHelp = new QPushButton("&Help", this);
    // A hidden widget takes no room in the layout and its accelerator does not act.
    BtnHelp->hide();
    BtnOK->setDefault(true);
    // Without this, a push button in a dialog becomes the default one while it has the focus, and
    // Ok would lose that mark.
    BtnCancel->setAutoDefault(false);
    BtnHelp->setAutoDefault(false);
    // accept and reject both end in done(), which is overridden, so the buttons meet the same
    // checks as the Enter and Escape keys.
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    buttons->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(Notebook, 1);
    top->addLayout(buttons);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(4, 4, 4, 0);
    form->setSpacing(0);
    form->addLayout(top, 1);
    form->addWidget(TabSet);

    connect(RGBlockAs, &TRadioGroup::Click, this, [this] { RGBlockAsClick(); });

    // Every control passes its keys here first, so Enter and Escape act from any of them.
    for (auto* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// The order of the items in these groups and boxes is data: LoadOptionsDialog selects by index and
// StoreOptionsDialog stores the index, or casts it to an enum. Inserting or moving an item changes
// the meaning of settings already saved unless the matching values change too.
QWidget* TParamsForm::CreateExportPage() {
    auto* page = new QWidget;
    page->setObjectName(kPageNames[0]);

    GBBlock = new QGroupBox("Block", page);
    RGBlockTitle = new TRadioGroup("&Title", {"Time", "Number in Box", "Comment"}, 1, GBBlock);
    RGBlockPoint = new TRadioGroup("&Row Title", {"Number", "Time"}, 1, GBBlock);
    RGBlockAs = new TRadioGroup("  &as...", {"Table", "Long Entry"}, 1, GBBlock);
    auto* block = Tight(new QHBoxLayout(GBBlock));
    block->addWidget(RGBlockTitle, 0, Qt::AlignTop);
    block->addWidget(RGBlockPoint, 0, Qt::AlignTop);
    block->addWidget(RGBlockAs, 0, Qt::AlignTop);
    block->addStretch();

    GBFrame = new QGroupBox("Frame", page);
    RGFrameTitle = new TRadioGroup("T&itle", {"Number", "Type"}, 1, GBFrame);
    RGFramePoint =
        new TRadioGroup("&Block Time", {"ms", "s", "number", "min", "hours", "NONE"}, 2, GBFrame);
    GBValues = new QGroupBox("Point Value", GBFrame);
    CBPointValues = new QCheckBox("&Multiply  -1", GBValues);
    auto* pointValue = Tight(new QVBoxLayout(GBValues));
    pointValue->addWidget(CBPointValues);
    // Frames -> Plot's x axis, under the point value: the frame's number beside the choice.
    PlotAgainstL = new QLabel("Plot agai&nst", GBFrame);
    CBPlotAgainst = new QComboBox(GBFrame);
    // The order has to follow TPlotAxis, since the index is cast to it both in PlotAgainstChange
    // and when storing.
    CBPlotAgainst->addItems({"Time", "Number", "Frame"});
    PlotAgainstL->setBuddy(CBPlotAgainst);
    PlotFrameE = NewEdit(GBFrame, kPointsLength);
    PlotFrameE->setFixedWidth(kPointsEditWidth);
    // Connected after the items are added, so filling the box does not call the handler;
    // LoadOptionsDialog sets the first state of the frame edit by calling it directly.
    connect(CBPlotAgainst, &QComboBox::currentIndexChanged, this, [this] { PlotAgainstChange(); });
    auto* plot = Tight(new QHBoxLayout);
    plot->setContentsMargins(0, 0, 0, 0);
    plot->addWidget(CBPlotAgainst);
    plot->addWidget(PlotFrameE);
    auto* values = Tight(new QVBoxLayout);
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(0);
    values->addWidget(GBValues);
    values->addStretch();
    values->addWidget(PlotAgainstL);
    values->addLayout(plot);
    auto* frame = Tight(new QHBoxLayout(GBFrame));
    frame->addWidget(RGFrameTitle, 0, Qt::AlignTop);
    frame->addWidget(RGFramePoint, 0, Qt::AlignTop);
    frame->addLayout(values);
    frame->addStretch();

    // One row under the frame options: the page has no height left for another group.
    MeasurePanel = new QWidget(page);
    PolarityL = new QLabel("Measure &polarity", MeasurePanel);
    CBPolarity = new QComboBox(MeasurePanel);
    // The order has to follow TPolarity. The polarity box of the Events page lists the same three
    // items for the same enum, so both change together.
    CBPolarity->addItems({"Auto", "Up", "Down"});
    PeakL = new QLabel("Pea&k points", MeasurePanel);
    PeakE = NewEdit(MeasurePanel, kPointsLength);
    SlopeL = new QLabel("S&lope points", MeasurePanel);
    SlopeE = NewEdit(MeasurePanel, kPointsLength);
    PeakE->setFixedWidth(kPointsEditWidth);
    SlopeE->setFixedWidth(kPointsEditWidth);
    // A label's accelerator moves the focus to its buddy; without one, the underlined letter would
    // do nothing.
    PolarityL->setBuddy(CBPolarity);
    PeakL->setBuddy(PeakE);
    SlopeL->setBuddy(SlopeE);
    auto* measure = Tight(new QHBoxLayout(MeasurePanel));
    measure->setContentsMargins(0, 0, 0, 0);
    measure->addWidget(PolarityL);
    measure->addWidget(CBPolarity);
    measure->addWidget(PeakL);
    measure->addWidget(PeakE);
    measure->addWidget(SlopeL);
    measure->addWidget(SlopeE);
    measure->addStretch();

    auto* layout = Tight(new QVBoxLayout(page));
    layout->addWidget(GBBlock);
    layout->addWidget(GBFrame);
    layout->addWidget(MeasurePanel);
    layout->addStretch();
    return page;
}

// The enabled state is more than looks: IntegersInRange reads it to decide whether the frame
// number has to be checked at all.
void TParamsForm::PlotAgainstChange() {
    PlotFrameE->setEnabled(CBPlotAgainst->currentIndex() == static_cast<int>(TPlotAxis::Frame));
}

// The first edit of each pair holds the horizontal axis's unit text or the vertical grid ticks,
// the second one the other. The captions of the grid group and its labels, and the title of the
// scale group, also name these edits in the messages of IntegersInRange.
QWidget* TParamsForm::CreateViewPage() {
    auto* page = new QWidget;
    page->setObjectName(kPageNames[1]);

    AxeTitles = new QGroupBox("Axes Titles", page);
    ATL1 = new QLabel("A&bscise", AxeTitles);
    ATE1 = NewEdit(AxeTitles, kTitleLength);
    ATL2 = new QLabel("Or&dinate", AxeTitles);
    ATE2 = NewEdit(AxeTitles, kTitleLength);
    ATL1->setBuddy(ATE1);
    ATL2->setBuddy(ATE2);
    auto* axes = Tight(new QGridLayout(AxeTitles));
    axes->addWidget(ATL1, 0, 0);
    axes->addWidget(ATE1, 0, 1);
    axes->addWidget(ATL2, 1, 0);
    axes->addWidget(ATE2, 1, 1);

    GridSteps = new QGroupBox("Grid Ticks", page);
    GSL1 = new QLabel("Vertic&al", GridSteps);
    GSE1 = NewEdit(GridSteps, kGridTicksLength);
    GSL2 = new QLabel("Horiso&ntal", GridSteps);
    GSE2 = NewEdit(GridSteps, kGridTicksLength);
    GSL1->setBuddy(GSE1);
    GSL2->setBuddy(GSE2);
    auto* grid = Tight(new QGridLayout(GridSteps));
    grid->addWidget(GSL1, 0, 0);
    grid->addWidget(GSE1, 0, 1);
    grid->addWidget(GSL2, 1, 0);
    grid->addWidget(GSE2, 1, 1);

    // The group's accelerator moves the focus to its only edit.
    StepForScale = new QGroupBox("Step for &Scale", page);
    SFSE = NewEdit(StepForScale, kScaleLength);
    SFSL = new QLabel("%", StepForScale);
    auto* scale = Tight(new QHBoxLayout(StepForScale));
    scale->addWidget(SFSE);
    scale->addWidget(SFSL);
    scale->addStretch();

    // Off: a block shorter than the box's longest is drawn over its share of the cell's width.
    GBPanes = new QGroupBox("Blocks in Cells", page);
    CBStretch = new QCheckBox("Stretch to &pane", GBPanes);
    auto* panes = Tight(new QVBoxLayout(GBPanes));
    panes->addWidget(CBStretch);

    auto* layout = Tight(new QGridLayout(page));
    layout->addWidget(AxeTitles, 0, 0, Qt::AlignTop);
    layout->addWidget(GridSteps, 0, 1, Qt::AlignTop);
    layout->addWidget(StepForScale, 1, 0, Qt::AlignTop);
    layout->addWidget(GBPanes, 1, 1, Qt::AlignTop);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TParamsForm::CreateGeneralPage() {
    auto* page = new QWidget;
    page->setObjectName(kPageNames[2]);

    // Item 0 is stored as true in TileVertical, and item 0 of the next group as true in
    // BlackWhite, so the first item of each has to stay first.
    RGTile = new TRadioGroup("&Tile", {"Vertical", "Horisontal"}, 1, page);
    // The doubled ampersand shows as a single one; alone it would mark an accelerator.
    RGScreenDisplay = new TRadioGroup("&Screen Display", {"Black && White", "Color"}, 1, page);

    GBSaveOnExit = new QGroupBox("Save on Exit", page);
    GBPlace = new QGroupBox("Position", GBSaveOnExit);
    CBMain = new QCheckBox("&Main Form", GBPlace);
    CBPlot = new QCheckBox("&Plot", GBPlace);
    CBFrames = new QCheckBox("Frames &Dialog", GBPlace);
    auto* place = Tight(new QVBoxLayout(GBPlace));
    place->addWidget(CBMain);
    place->addWidget(CBPlot);
    place->addWidget(CBFrames);
    auto* save = Tight(new QVBoxLayout(GBSaveOnExit));
    save->addWidget(GBPlace);

    // The group's accelerator moves the focus to its only edit.
    GBSegment = new QGroupBox("Continuous &recordings", page);
    SegL1 = new QLabel("Block length", GBSegment);
    SegE = NewEdit(GBSegment, kSegmentLength);
    SegL2 = new QLabel("ms (0: whole)", GBSegment);
    auto* segment = Tight(new QHBoxLayout(GBSegment));
    segment->addWidget(SegL1);
    segment->addWidget(SegE);
    segment->addWidget(SegL2);

    GBPlots = new QGroupBox("Plot Windows", page);
    CBPlotAxes = new QCheckBox("A&xes and Units", GBPlots);
    auto* plots = Tight(new QVBoxLayout(GBPlots));
    plots->addWidget(CBPlotAxes);

    // How the Tau kinds fit a frame; the Export page has no room left for it.
    FitPanel = new QGroupBox("Decay Fit of the Tau Kinds", page);
    FitOffsetL = new QLabel("Fit o&ffset", FitPanel);
    CBFitOffset = new QComboBox(FitPanel);
    // The index is cast to TFitOffset, and that of the next box to TFitFrom, so the items have to
    // keep the order of those enums.
    CBFitOffset->addItems({"Free", "Baseline"});
    FitFromL = new QLabel("F&it from", FitPanel);
    CBFitFrom = new QComboBox(FitPanel);
    CBFitFrom->addItems({"Peak", "Frame start"});
    FitOffsetL->setBuddy(CBFitOffset);
    FitFromL->setBuddy(CBFitFrom);
    auto* fit = Tight(new QHBoxLayout(FitPanel));
    fit->addWidget(FitOffsetL);
    fit->addWidget(CBFitOffset);
    fit->addWidget(FitFromL);
    fit->addWidget(CBFitFrom);
    fit->addStretch();

    auto* layout = Tight(new QGridLayout(page));
    layout->addWidget(RGTile, 0, 0, Qt::AlignTop);
    layout->addWidget(RGScreenDisplay, 1, 0, Qt::AlignTop);
    layout->addWidget(GBSaveOnExit, 0, 1, 2, 1, Qt::AlignTop);
    layout->addWidget(GBPlots, 2, 1, Qt::AlignTop);
    layout->addWidget(GBSegment, 2, 0, Qt::AlignTop);
    layout->addWidget(FitPanel, 3, 0, 1, 2, Qt::AlignTop);
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TParamsForm::CreateEventsPage() {
    auto* page = new QWidget;
    page->setObjectName(kPageNames[kEventsPage]);
    // No length limit here, unlike NewEdit: a stored real may take up to 24 characters in
    // RealText, and setText would cut a longer text than the limit. The two edits of point counts
    // on this page get their limit separately.
    const auto edit = [](QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setFixedWidth(kEditWidth);
        return e;
    };
    // A label and its control in the next row of grid.
    const auto row = [](QGridLayout* grid, const QString& text, QWidget* control) {
        auto* label = new QLabel(text, control->parentWidget());
        label->setBuddy(control);
        // Read before the two widgets are added, since adding them raises the count. An empty
        // QGridLayout already counts one row, so the first control lands in row 1 and row 0 stays
        // empty.
        const int r = grid->rowCount();
        grid->addWidget(label, r, 0);
        grid->addWidget(control, r, 1);
    };

    auto* top = new QWidget(page);
    CBEvMethod = new QComboBox(top);
    CBEvMethod->addItems({"Threshold", "Template", "Deconvolution"});
    CBEvPolarity = new QComboBox(top);
    CBEvPolarity->addItems({"Auto", "Up", "Down"});
    auto* topLayout = Tight(new QHBoxLayout(top));
    topLayout->setContentsMargins(0, 0, 0, 0);
    // Naming std::pair in the first entry gives the list its element type; the second entry is
    // converted to it.
    for (const auto& [text, box] :
         {std::pair{"&Method", CBEvMethod}, {"&Polarity", CBEvPolarity}}) {
        auto* label = new QLabel(text, top);
        label->setBuddy(box);
        topLayout->addWidget(label);
        topLayout->addWidget(box);
    }
    topLayout->addStretch();

    GBEvThreshold = new QGroupBox("Threshold", page);
    auto* threshold = Tight(new QGridLayout(GBEvThreshold));
    EvLevelE = edit(GBEvThreshold);
    CBEvRelative = new QCheckBox("&Relative", GBEvThreshold);
    EvLevelSDsE = edit(GBEvThreshold);
    EvRefractoryE = edit(GBEvThreshold);
    EvRateE = edit(GBEvThreshold);
    EvAhpE = edit(GBEvThreshold);
    row(threshold, "&Level", EvLevelE);
    // This row has a check box in place of a label and a third column, so it is not made by row().
    // The number is kept in a variable because the count grows with the first widget added, and
    // the next ones would slip a row down.
    const int relative = threshold->rowCount();
    threshold->addWidget(CBEvRelative, relative, 0);
    threshold->addWidget(EvLevelSDsE, relative, 1);
    threshold->addWidget(new QLabel("SDs", GBEvThreshold), relative, 2);
    CBEvRelative->setToolTip("The level is the trace's median plus this many SDs");
    row(threshold, "Refractory (ms)", EvRefractoryE);
    row(threshold, "Rate (/ms)", EvRateE);
    row(threshold, "AHP (ms)", EvAhpE);

    GBEvTemplate = new QGroupBox("Template, deconvolution", page);
    auto* spontaneous = Tight(new QGridLayout(GBEvTemplate));
    EvTauRiseE = edit(GBEvTemplate);
    EvTauDecayE = edit(GBEvTemplate);
    EvCriterionE = edit(GBEvTemplate);
    EvLowpassE = edit(GBEvTemplate);
    EvSigmasE = edit(GBEvTemplate);
    EvBaselineE = edit(GBEvTemplate);
    EvPeakE = edit(GBEvTemplate);
    EvPeakE->setFixedWidth(kPointsEditWidth);
    EvPeakE->setMaxLength(kPointsLength);
    row(spontaneous, "&Tau rise (ms)", EvTauRiseE);
    row(spontaneous, "Tau decay (ms)", EvTauDecayE);
    row(spontaneous, "Cr&iterion", EvCriterionE);
    row(spontaneous, "Low-pass (Hz)", EvLowpassE);
    row(spontaneous, "Noise SDs", EvSigmasE);
    row(spontaneous, "&Baseline (ms)", EvBaselineE);
    row(spontaneous, "Pea&k points", EvPeakE);

    auto* bottom = new QWidget(page);
    EvSlopeE = edit(bottom);
    EvSlopeE->setFixedWidth(kPointsEditWidth);
    EvSlopeE->setMaxLength(kPointsLength);
    EvBeforeE = edit(bottom);
    EvAfterE = edit(bottom);
    auto* bottomLayout = Tight(new QHBoxLayout(bottom));
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& text, QWidget* control) {
        auto* label = new QLabel(text, bottom);
        label->setBuddy(control);
        bottomLayout->addWidget(label);
        bottomLayout->addWidget(control);
    };
    add("Slope points", EvSlopeE);
    add("Extract (ms): before", EvBeforeE);
    add("after", EvAfterE);
    bottomLayout->addStretch();

    auto* layout = Tight(new QGridLayout(page));
    layout->addWidget(top, 0, 0, 1, 2);
    layout->addWidget(GBEvThreshold, 1, 0, Qt::AlignTop);
    layout->addWidget(GBEvTemplate, 1, 1, Qt::AlignTop);
    layout->addWidget(bottom, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(2, 1);

    // Which method each option serves; every edit stays open, so that any number the dialog
    // refuses can be mended where it stands.
    CBEvPolarity->setToolTip("Template and deconvolution: the direction of the events");
    EvCriterionE->setToolTip("Template: the least criterion of an event");
    EvLowpassE->setToolTip("Deconvolution: the -3 dB frequency of the low-pass");
    EvSigmasE->setToolTip("Deconvolution: the threshold in SDs of the noise");
    EvPeakE->setToolTip("Template and deconvolution: the points averaged at the peak");
    EvSlopeE->setToolTip("Every method: the points of a slope's fit");
    return page;
}

// Finds the first fault and changes nothing in the dialog: done() shows it and moves the focus
// there, while StoreOptionsDialog throws its message. A result with a null Edit means there is
// none, so callers test Edit. Options of the methods not chosen are checked as well, because all
// of them are stored.
TParamsForm::TEventsFault TParamsForm::EventsFault() const {
    const auto fault = [](QLineEdit* edit, const QString& name, const QString& says) {
        return TEventsFault{edit, QStringLiteral("Events, %1: %2").arg(name, says)};
    };
    // Generic because the rows of the two tables are of different types; an empty optional means
    // that the whole table passed.
    const auto check = [&](const auto& reals) -> std::optional<TEventsFault> {
        for (const auto& r : reals) {
            QLineEdit* edit = this->*r.Edit;
            const std::optional<double> value = EditReal(edit);
            if (!value)
                return fault(edit, r.Name,
                             QStringLiteral("'%1' is not a number").arg(edit->text().trimmed()));
            // Both messages quote the user's own text and not the parsed number, so it appears
            // with the decimal point and digits as typed.
            if (!r.Usable(*value))
                return fault(edit, r.Name,
                             QStringLiteral("%1 is not %2").arg(edit->text().trimmed(), r.Takes));
        }
        return std::nullopt;
    };
    // The order is event options, extraction times, then the point counts. Each check stops at its
    // first fault, so a user with two wrong numbers is told of the second after mending the first.
    if (auto f = check(kEventReals)) return *f;
    if (auto f = check(kExtractReals)) return *f;
    // The whole numbers need their own row type: they are read by EditInteger, which throws
    // instead of returning an empty value, and are checked as int.
    struct TPoints {
        QLineEdit* Edit;
        const char* Name;
        bool (*Usable)(int);
        const char* Takes;
    };
    for (const TPoints& p :
         {TPoints{EvPeakE, "Peak points", IsPeakPoints, "an odd number from 1 to 99"},
          TPoints{EvSlopeE, "Slope points", IsSlopePoints, "a number from 2 to 99"}}) {
        int value = 0;
        try {
            value = EditInteger(p.Edit);
        } catch (const EConvertError&) {
            return fault(
                p.Edit, p.Name,
                QStringLiteral("'%1' is not a whole number").arg(p.Edit->text().trimmed()));
        }
        // For example, 4 in the peak edit reads as an integer but is even, and gives "Events, Peak
        // points: 4 is not an odd number from 1 to 99".
        if (!p.Usable(value))
            return fault(p.Edit, p.Name, QStringLiteral("%1 is not %2").arg(value).arg(p.Takes));
    }
    return {};
}

// The counterpart of StoreOptionsDialog: a setting added to one needs its line in the other. It
// overwrites whatever the controls held, so a dialog object can be used again for other settings.
void TParamsForm::LoadOptionsDialog(const TSettings& settings) {
    // In this group, in RGTile and in RGBlockAs item 0 stands for true; storing tests for index 0
    // in the same way.
    RGScreenDisplay->SetItemIndex(settings.BlackWhite ? 0 : 1);
    SetLimitedText(GSE1, kGridTicksLength, QString::number(settings.GridVertical));
    SetLimitedText(GSE2, kGridTicksLength, QString::number(settings.GridHorisontal));
    SetLimitedText(SFSE, kScaleLength, QString::number(settings.Increment));
    RGTile->SetItemIndex(settings.TileVertical ? 0 : 1);
    SetLimitedText(SegE, kSegmentLength, QString::number(settings.SegmentMs));
    SetLimitedText(ATE1, kTitleLength, QString::fromStdString(settings.XTitle));
    SetLimitedText(ATE2, kTitleLength, QString::fromStdString(settings.YTitle));
    CBMain->setChecked(settings.SavePlaceMain);
    CBPlot->setChecked(settings.SavePlacePlot);
    CBFrames->setChecked(settings.SavePlaceFrames);
    CBPlotAxes->setChecked(settings.PlotAxes);
    CBStretch->setChecked(settings.StretchToPane);
    const TExportOptions& e = settings.Export;
    RGBlockTitle->SetItemIndex(e.ExportBlockTitle);
    RGBlockPoint->SetItemIndex(e.ExportRowTitle);
    RGBlockAs->SetItemIndex(e.ExportAsTable ? 0 : 1);
    RGFrameTitle->SetItemIndex(e.ExportFrameTitle);
    RGFramePoint->SetItemIndex(e.ExportBlockTime);
    CBPointValues->setChecked(e.ExportNegate);
    // A value beyond the listed items leaves a combo box without a choice, at index -1. Storing
    // tests for that, so a value the box cannot show is not replaced by the first item.
    CBPolarity->setCurrentIndex(static_cast<int>(e.Measure.Polarity));
    SetLimitedText(PeakE, kPointsLength, QString::number(e.Measure.PeakPoints));
    SetLimitedText(SlopeE, kPointsLength, QString::number(e.Measure.SlopePoints));
    CBFitOffset->setCurrentIndex(static_cast<int>(e.Measure.FitOffset));
    CBFitFrom->setCurrentIndex(static_cast<int>(e.Measure.FitFrom));
    CBPlotAgainst->setCurrentIndex(static_cast<int>(settings.PlotAgainst.Axis));
    SetLimitedText(PlotFrameE, kPointsLength, QString::number(settings.PlotAgainst.Frame));
    // Called directly, because a combo box sends no signal when it is set to the index it already
    // has; the enabled state would then be left over from before the load.
    PlotAgainstChange();
    RGBlockAsClick();
    const TEventOptions& ev = settings.Events;
    CBEvMethod->setCurrentIndex(static_cast<int>(ev.Method));
    CBEvPolarity->setCurrentIndex(static_cast<int>(ev.Polarity));
    CBEvRelative->setChecked(ev.RelativeLevel);
    // Set with plain setText, as these edits have no length limit; ev.*r.Field picks the option
    // that belongs to the edit r.Edit of the same row.
    for (const auto& r : kEventReals) (this->*r.Edit)->setText(RealText(ev.*r.Field));
    for (const auto& r : kExtractReals)
        (this->*r.Edit)->setText(RealText(settings.EventExtract.*r.Field));
    SetLimitedText(EvPeakE, kPointsLength, QString::number(ev.PeakPoints));
    SetLimitedText(EvSlopeE, kPointsLength, QString::number(ev.SlopePoints));
}

// Throws EConvertError for a text or number it refuses. The measure points, the frame to plot
// against and the events are checked first, with the parsed values kept in locals, and assigned
// further down.
void TParamsForm::StoreOptionsDialog(TSettings& settings) const {
    // The points are refused before anything is stored (the dialog refuses them before it
    // closes; this holds for any other caller too).
    const int peakPoints = EditInteger(PeakE);
    // The same rule is applied to the peak points of the Events page, through EventsFault.
    if (!IsPeakPoints(peakPoints))
        throw EConvertError("Peak points: " + std::to_string(peakPoints) +
                            " is not an odd number from " + std::to_string(kMinPeakPoints) +
                            " to " + std::to_string(kMaxPeakPoints));
    const int slopePoints = EditInteger(SlopeE);
    if (!IsSlopePoints(slopePoints))
        throw EConvertError(
            OutOfRangeText("Slope points", slopePoints, kMinSlopePoints, kMaxSlopePoints)
                .toStdString());
    // The frame's number counts only when a frame is chosen; no choice keeps the one set.
    std::optional<TPlotAgainst> plotAgainst;
    if (const int axis = CBPlotAgainst->currentIndex(); axis >= 0) {
        // The frame starts at the lowest number and is read from the edit only for the Frame axis.
        // So a text left in the disabled edit is not parsed and cannot stop the storing, and
        // choosing Time or Number puts the stored frame back to kMinPlotFrame.
        plotAgainst = TPlotAgainst{static_cast<TPlotAxis>(axis), kMinPlotFrame};
        if (plotAgainst->Axis == TPlotAxis::Frame) {
            plotAgainst->Frame = EditInteger(PlotFrameE);
            if (plotAgainst->Frame < kMinPlotFrame || plotAgainst->Frame > kMaxPlotFrame)
                throw EConvertError(OutOfRangeText("Plot against frame", plotAgainst->Frame,
                                                   kMinPlotFrame, kMaxPlotFrame)
                                        .toStdString());
        }
    }
    // EventsFault covers every text that the loops over the two tables and the last two lines read
    // again, so those reads need no checks of their own.
    if (const TEventsFault fault = EventsFault(); fault.Edit)
        throw EConvertError(fault.Message.toStdString());
    settings.BlackWhite = RGScreenDisplay->ItemIndex() == 0;
    // The grid ticks and the scale step are stored as 8-bit numbers; the range 0 to 255 in
    // IntegersInRange is the one that Low8Bits passes unchanged.
    settings.GridVertical = Low8Bits(EditInteger(GSE1));
    settings.GridHorisontal = Low8Bits(EditInteger(GSE2));
    settings.Increment = Low8Bits(EditInteger(SFSE));
    settings.TileVertical = RGTile->ItemIndex() == 0;
    // A negative length means nothing; it keeps the length that was set.
    if (const int segment = EditInteger(SegE); segment >= 0) settings.SegmentMs = segment;
    settings.XTitle = ATE1->text().toStdString();
    settings.YTitle = ATE2->text().toStdString();
    settings.SavePlaceMain = CBMain->isChecked();
    settings.SavePlacePlot = CBPlot->isChecked();
    settings.SavePlaceFrames = CBFrames->isChecked();
    settings.PlotAxes = CBPlotAxes->isChecked();
    settings.StretchToPane = CBStretch->isChecked();
    TExportOptions& e = settings.Export;
    e.ExportBlockTitle = RGBlockTitle->ItemIndex();
    e.ExportRowTitle = RGBlockPoint->ItemIndex();
    e.ExportAsTable = RGBlockAs->ItemIndex() == 0;
    e.ExportFrameTitle = RGFrameTitle->ItemIndex();
    e.ExportBlockTime = RGFramePoint->ItemIndex();
    e.ExportNegate = CBPointValues->isChecked();
    // No choice shown (a polarity the box does not list) keeps the polarity that was set.
    if (const int polarity = CBPolarity->currentIndex(); polarity >= 0)
        e.Measure.Polarity = static_cast<TPolarity>(polarity);
    e.Measure.PeakPoints = peakPoints;
    e.Measure.SlopePoints = slopePoints;
    if (const int offset = CBFitOffset->currentIndex(); offset >= 0)
        e.Measure.FitOffset = static_cast<TFitOffset>(offset);
    if (const int from = CBFitFrom->currentIndex(); from >= 0)
        e.Measure.FitFrom = static_cast<TFitFrom>(from);
    // Empty when the box showed no choice, and then both the axis and the frame number stay as
    // they were.
    if (plotAgainst) settings.PlotAgainst = *plotAgainst;
    // Checked above: every number reads and is usable. No choice shown keeps what was set.
    TEventOptions& ev = settings.Events;
    if (const int method = CBEvMethod->currentIndex(); method >= 0)
        ev.Method = static_cast<TEventMethod>(method);
    if (const int polarity = CBEvPolarity->currentIndex(); polarity >= 0)
        ev.Polarity = static_cast<TPolarity>(polarity);
    ev.RelativeLevel = CBEvRelative->isChecked();
    for (const auto& r : kEventReals) ev.*r.Field = *EditReal(this->*r.Edit);
    for (const auto& r : kExtractReals) settings.EventExtract.*r.Field = *EditReal(this->*r.Edit);
    ev.PeakPoints = EditInteger(EvPeakE);
    ev.SlopePoints = EditInteger(EvSlopeE);
}

namespace {

// The integer edits whose number lies outside what its setting can hold: the first such edit is
// named in an error message with its range, shown on its page and focused; true when there is
// none. A text that is not a number is left to storing, which reports it.
bool IntegersInRange(TParamsForm& form) {
    struct TRange {
        QLineEdit* Edit;
        QString Name;
        // The page's index in TabSet; a row with the wrong one would show another page and focus
        // an edit the user cannot see.
        int Page;
        int Min, Max;
        bool Odd = false; // only the odd numbers of the range
    };
    // The names come from the captions on the pages, so a message follows a renamed caption
    // without a change here.
    const QString ticks = form.GridSteps->title() + ", ";
    // The ampersand that marks the accelerator would otherwise appear in the message.
    const QString peak = form.PeakL->text().remove('&');
    const QString slope = form.SlopeL->text().remove('&');
    // The frame to plot against, when it is the choice.
    QLineEdit* plotFrame = form.PlotFrameE->isEnabled() ? form.PlotFrameE : nullptr;
    // The rows run in page order, so the first fault reported is the one on the leftmost page. The
    // two point counts of the Events page are not here because EventsFault checks them.
    const TRange ranges[] = {
        {form.PeakE, peak, 0, kMinPeakPoints, kMaxPeakPoints, true},
        {form.SlopeE, slope, 0, kMinSlopePoints, kMaxSlopePoints},
        {plotFrame, QStringLiteral("Plot against frame"), 0, kMinPlotFrame, kMaxPlotFrame},
        {form.GSE1, ticks + form.GSL1->text(), 1, 0, 255},
        {form.GSE2, ticks + form.GSL2->text(), 1, 0, 255},
        {form.SFSE, form.StepForScale->title(), 1, 0, 255},
        {form.SegE, form.SegL1->text(), 2, 0, 9999999},
    };
    for (const TRange& r : ranges) {
        // A null edit marks a row that does not apply, which is how the frame number is left out
        // while Time or Number is chosen.
        if (!r.Edit) continue;
        int value = 0;
        try {
            value = EditInteger(r.Edit);
        } catch (const EConvertError&) {
            continue;
        }
        const bool inRange = value >= r.Min && value <= r.Max;
        // An even number is refused only where Odd is set. The remainder is compared with 0 and
        // not with 1 because in C++ it is -1 for a negative odd number.
        if (inRange && (!r.Odd || value % 2 != 0)) continue;
        // The page has to be shown before its edit is focused, since a widget on a hidden page
        // cannot take the focus. Setting the tab switches Notebook too, through TabSetClick.
        form.TabSet->setCurrentIndex(r.Page);
        // Two texts, because the number can fail in two ways: 4 peak points lie within the range
        // but are even, so the message asks for an odd number, while a number outside the range
        // gets the range message.
        const QString text = inRange ? QStringLiteral("%1: %2 is not an odd number from %3 to %4")
                                           .arg(r.Name)
                                           .arg(value)
                                           .arg(r.Min)
                                           .arg(r.Max)
                                     : OutOfRangeText(r.Name, value, r.Min, r.Max);
        TQuestions::Current().Message(&form, text, TMsgStyle::Error, mbOK);
        // Done after the message is closed, so that the user returns to the refused number with
        // its text selected and can type over it at once.
        r.Edit->setFocus();
        r.Edit->selectAll();
        return false;
    }
    return true;
}

} // namespace

// The buttons and the Enter and Escape keys all arrive here. Returning without QDialog::done
// leaves the dialog open and its exec() running. A rejected dialog skips the checks, so wrong
// numbers cannot keep the user from cancelling.
void TParamsForm::done(int result) {
    // Refused numbers keep the dialog open, so that the user can mend them.
    if (result == QDialog::Accepted && !IntegersInRange(*this)) return;
    if (result == QDialog::Accepted) {
        // Runs after the integer ranges have passed, so there is at most one message for each
        // attempt to close.
        if (const TEventsFault fault = EventsFault(); fault.Edit) {
            TabSet->setCurrentIndex(kEventsPage);
            TQuestions::Current().Message(this, fault.Message, TMsgStyle::Error, mbOK);
            fault.Edit->setFocus();
            fault.Edit->selectAll();
            return;
        }
    }
    // Has to come before QDialog::done: hiding the dialog takes the focus from the current edit,
    // and without the flag EditIntExit would then rewrite its text after the checks and before
    // storing reads it.
    m_Closing = true;
    QDialog::done(result);
}

// The result tells whether the key was used, not whether the dialog closed. After a refusal Enter
// still counts as used, so it does not go on to the default button and bring up the same message
// again.
bool TParamsForm::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        done(QDialog::Accepted);
        return true;
    case Qt::Key_Escape:
        done(QDialog::Rejected);
        return true;
    default:
        return false;
    }
}

bool TParamsForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true keeps the key from the control, so an edit or a button does not handle
        // Enter or Escape as well.
        if (FormKeyDown(static_cast<QKeyEvent*>(event)->key())) return true;
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        if (!IsIntEdit(watched)) break;
        // Switching to another window and back, or a pop-up, does not enter or leave the edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        // The cast holds because IsIntEdit accepts only members that are line edits; the test
        // above has to stay ahead of it.
        auto* edit = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn)
            EditIntEnter(edit);
        else if (!m_Closing)
            EditIntExit(edit);
        break;
    }
    default:
        break;
    }
    // Focus events and the remaining keys go on to the control as usual, after the handlers above
    // have run.
    return QDialog::eventFilter(watched, event);
}

// Gets keys that arrive at the dialog itself, such as when no control has the focus. Enter and
// Escape pressed in a control have already been used up by eventFilter.
void TParamsForm::keyPressEvent(QKeyEvent* event) {
    if (!FormKeyDown(event->key())) QDialog::keyPressEvent(event);
}

void TParamsForm::showEvent(QShowEvent* event) {
    // The flag is left set by the last closing, so a dialog shown again needs it cleared or the
    // integer edits would no longer be put right when left.
    m_Closing = false;
    // Centred on the first showing only; a dialog shown again stays where the user moved it.
    if (!m_Centred) {
        m_Centred = true;
        if (const QScreen* display = screen()) {
            // The frame's rectangle is used because move() places the outer corner, title bar
            // included. The available area leaves out the task bar and the like.
            QRect frame = frameGeometry();
            frame.moveCenter(display->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

// Code that changes the page sets the index of TabSet and lets this follow, so the tab and the
// page cannot differ.
void TParamsForm::TabSetClick(int index) {
    Notebook->setCurrentIndex(index);
}

// One remembered number is enough for all the integer edits: only one has the focus at a time, and
// the edit being left gets its focus-out event before the next one gets its focus-in.
void TParamsForm::EditIntEnter(QLineEdit* edit) {
    try {
        // When the conversion throws, the assignment does not take place and m_IntValue keeps its
        // value.
        m_IntValue = EditInteger(edit);
    } catch (const EConvertError&) {
        // Edits are left holding integers, so this is only a text set from outside: the number
        // remembered before stays.
    }
}

// Leaves the edit with a plainly written integer. If it held 10 on entering and now reads "abc",
// it goes back to 10. A number outside its range is kept as typed, because ranges are checked on
// closing, where the user gets a message.
void TParamsForm::EditIntExit(QLineEdit* edit) {
    int value = m_IntValue;
    try {
        value = EditInteger(edit);
    } catch (const EConvertError&) {
        // A text that is not a number quietly gets the number it had on entering.
    }
    edit->setText(QString::number(value));
}

void TParamsForm::RGBlockAsClick() {
    // The block title is used only by the table layout of the block export.
    RGBlockTitle->setEnabled(RGBlockAs->ItemIndex() == 0);
}

// Lists the edits that go back to their old number when left with a text that is not one. EvPeakE
// and EvSlopeE are not among them: their text stays as typed and EventsFault reports it. A new
// integer edit needs adding here to get this treatment.
bool TParamsForm::IsIntEdit(QObject* object) const {
    return object == GSE1 || object == GSE2 || object == SFSE || object == SegE ||
           object == PeakE || object == SlopeE || object == PlotFrameE;
}

// True only when the dialog was accepted and its values were stored; after a cancel the settings
// have not been touched. The caller owns the dialog and may run it again, since each run loads the
// settings anew.
bool RunOptionsDialog(TParamsForm& dialog, TSettings& settings) {
    dialog.LoadOptionsDialog(settings);
    // Runner, when set, takes the place of the modal loop and gives the result itself; loading
    // before it and storing after it are the same in both cases.
    const int result = TParamsForm::Runner ? TParamsForm::Runner(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    try {
        dialog.StoreOptionsDialog(settings);
    } catch (const EConvertError& error) {
        // The dialog has already closed here, so the message belongs to its parent window.
        TQuestions::Current().Message(dialog.parentWidget(), QString::fromStdString(error.what()),
                                      TMsgStyle::Error, mbOK);
        return false;
    }
    return true;
}

// The dialog lives for this one run, so it opens centred and on its first page each time.
bool RunOptionsDialog(QWidget* parent, TSettings& settings) {
    TParamsForm dialog(parent);
    return RunOptionsDialog(dialog, settings);
}
