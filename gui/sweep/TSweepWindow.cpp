// TSweepWindow: the window around the sweep view: its title, side table, overlays, keys, block
// steps and the session's news.
#include "gui/sweep/TSweepWindow.h"

#include "core/measure/TBlockMeasure.h"

#include "core/boxes/BlockArithmetic.h"
#include "core/datafiles/FileInfo.h"
#include "core/export/FramesExport.h"
#include "core/export/TRealCells.h"
#include "core/model/TPlacement.h"
#include "core/view/MouseReadout.h"
#include "gui/base/ScreenFit.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TQuestions.h"
#include "gui/sweep/FrameWindowText.h"
#include "gui/sweep/TEventsPanel.h"
#include "gui/sweep/TSweepView.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// Shared by all sweep windows: the constructor calls Load for the placement and the destructor
// Store to hand it back. Either hook may be empty and is tested before its call.
TPlotPlacementHooks g_PlacementHooks;
// The constructor copies these sources into its view, so a later change here reaches only windows
// opened after it.
std::vector<TSweepMarkSource> g_MarkSources;

// The size of a sweep window before any was closed with its placement kept, pixels.
constexpr int kDefaultWidth = 820;
constexpr int kDefaultHeight = 520;
constexpr int kSidePanelWidth = 230;
// The colours of the marks of the events' onsets and peaks.
const QColor kOnsetColour(255, 128, 0);
const QColor kPeakColour(200, 0, 200);

// The frame table, the question for a frame's window and the parser of its answer all take the
// separator from here, so a window shown as text can be read back in the same form. An empty
// locale setting falls back to a point.
std::string DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? std::string(".") : point.toStdString();
}

// A value of the table as the frames export writes its cell: two decimals, never -0.00; blank
// for a measurement that found nothing.
QString CellText(double value, const TRealCells& cells) {
    if (std::isnan(value)) return {};
    std::string text;
    cells.Append(text, value);
    return QString::fromStdString(text).trimmed();
}

// The decimals that show a value to about one pixel of an axis of perPixel units per pixel.
int ReadoutDecimals(double perPixel) {
    // The negated comparison also catches NaN, so a scale that is zero, negative or not finite
    // gives two decimals instead of reaching the logarithm.
    if (!(perPixel > 0.0) || !std::isfinite(perPixel)) return 2;
    // At 0.05 units per pixel, -log10 is about 1.3, rounded up to 2 decimals. At 25 units per
    // pixel it is about -1.4, rounded up to -1 and held at 0. Nine is the upper bound.
    return std::clamp(static_cast<int>(std::ceil(-std::log10(perPixel))), 0, 9);
}

QCheckBox* MakeSwitch(const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    // The keys stay with the drawing: a click on a switch must not take the arrows away.
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

// Builds the widgets and their connections first, then finds the block, subscribes to the session
// and draws. A box index out of range or an empty box still yields a complete window, which then
// closes itself from the event loop, so the caller may use the pointer until control returns
// there.
TSweepWindow::TSweepWindow(TSession& session, int box, int index, TSweepSettings settings,
                           QWidget* parent)
    : TPlaceForm(parent), m_Session(session), m_Settings(std::move(settings)),
      m_ViewType(m_Settings.View) {
    // Closing deletes the window, so it has to be created with new and a pointer kept elsewhere
    // goes stale once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("SweepWindow"));
    setProperty("helpContext", m_Settings.HelpContext);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_View = new TSweepView(central);
    m_View->setObjectName(QStringLiteral("Sweep"));
    // The stretch of 1 gives the view the width the window gains; the side panel has a fixed
    // width.
    layout->addWidget(m_View, 1);

    auto* side = new QWidget(central);
    side->setObjectName(QStringLiteral("SidePanel"));
    side->setFixedWidth(kSidePanelWidth);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(6, 6, 6, 6);
    m_FollowBox = MakeSwitch(QStringLiteral("&Follow the grid (F)"), side);
    m_SelectedBox = MakeSwitch(QStringLiteral("&Selected blocks (S)"), side);
    m_AverageBox = MakeSwitch(QStringLiteral("&Average (A)"), side);
    sideLayout->addWidget(m_FollowBox);
    sideLayout->addWidget(m_SelectedBox);
    sideLayout->addWidget(m_AverageBox);
    m_Table = new QTableWidget(0, 3, side);
    m_Table->setObjectName(QStringLiteral("FrameTable"));
    m_Table->setHorizontalHeaderLabels(
        {QStringLiteral("Frame"), QStringLiteral("Type"), QStringLiteral("Value")});
    m_Table->verticalHeader()->hide();
    m_Table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_Table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_Table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_Table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Table->setSelectionMode(QAbstractItemView::NoSelection);
    // Without focus the table leaves the arrows and Page keys to the window, where they step
    // through the blocks.
    m_Table->setFocusPolicy(Qt::NoFocus);
    sideLayout->addWidget(m_Table, 1);
    // The recording's comment and tags, where it has them.
    m_Details = new QLabel(side);
    m_Details->setObjectName(QStringLiteral("Details"));
    m_Details->setWordWrap(true);
    m_Details->hide();
    sideLayout->addWidget(m_Details);
    layout->addWidget(side);

    m_Message = new QLabel(this);
    m_Message->setObjectName(QStringLiteral("Message"));
    m_Readout = new QLabel(this);
    m_Readout->setObjectName(QStringLiteral("Readout"));
    statusBar()->addWidget(m_Message, 1);
    statusBar()->addPermanentWidget(m_Readout);
    statusBar()->setSizeGripEnabled(true);

    connect(m_FollowBox, &QCheckBox::toggled, this, [this](bool on) { SetFollow(on); });
    connect(m_SelectedBox, &QCheckBox::toggled, this, [this](bool on) { SetShowSelected(on); });
    connect(m_AverageBox, &QCheckBox::toggled, this, [this](bool on) { SetShowAverage(on); });
    connect(m_View, &TSweepView::FrameMoved, this,
            [this](int frame, TFrameSpan span) { MoveFrame(frame, span); });
    connect(m_View, &TSweepView::FrameDoubleClicked, this, [this](int frame) { TypeFrame(frame); });
    connect(m_View, &TSweepView::Readout, this,
            [this](bool valid, double time, double value) { ShowReadout(valid, time, value); });
    connect(m_View, &TSweepView::PaintFailed, this, [this](const QString& message) {
        // The flag is set after the call because ShowMessage clears it. In the other order Refresh
        // would not know that the text on show is a painting error and would leave it standing.
        ShowMessage(message);
        m_PaintErrorShown = true;
    });
    for (const TSweepMarkSource& source : g_MarkSources) m_View->AddMarkSource(source);
    m_View->AddBlockMarkSource([this](const TBlock& block) { return EventMarks(block); });

    m_EventsPanel = new TEventsPanel(this);
    m_EventsDock = new QDockWidget(QStringLiteral("Events"), this);
    m_EventsDock->setObjectName(QStringLiteral("EventsDock"));
    // The dock is not closable: whether it shows is decided by ShowEvents alone, by whether the
    // box has an event table.
    m_EventsDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_EventsDock->setWidget(m_EventsPanel);
    // Under the sweep, which keeps its width; the user may move it to either side.
    addDockWidget(Qt::BottomDockWidgetArea, m_EventsDock);
    m_EventsDock->hide();
    connect(m_EventsPanel, &TEventsPanel::EventChosen, this,
            [this](std::size_t index) { ShowEvent(index); });
    connect(m_EventsPanel, &TEventsPanel::RemoveRequested, this,
            [this](const std::vector<std::size_t>& indices) {
                // The box is looked up at the moment of the request, since its number shifts when
                // an earlier box is removed and is -1 once it is gone itself.
                if (Box() >= 0) m_Session.Events().Remove(Box(), indices);
            });
    m_ContextMenu = new QMenu(this);
    QAction* add = m_ContextMenu->addAction(QStringLiteral("Add Event &Here"));
    add->setShortcut(QKeySequence(Qt::Key_E));
    connect(m_View, &TSweepView::ContextMenuAt, this, [this](QPoint point) {
        // The time is taken before the menu opens: exec runs its own event loop, and by the time
        // an entry is chosen the mouse has moved off the point that was clicked.
        const std::optional<double> at = m_View->MouseTime();
        if (!at) return;
        QAction* chosen = m_ContextMenu->exec(m_View->mapToGlobal(point));
        // A menu left without a choice returns null, and then nothing is added.
        if (chosen && chosen == m_ContextMenu->actions().value(0)) AddEventAt(*at);
    });

    ApplyPlacement(g_PlacementHooks.Load ? g_PlacementHooks.Load() : QString());

    // The box by its list, which keeps its address while the box lives; the block by its address
    // while it is in that list.
    const TBoxSet& boxes = m_Session.Boxes();
    if (box >= 0 && box < boxes.Count()) {
        m_List = &boxes.List(box);
        // The inner max keeps the upper bound at 0 for an empty box; std::clamp is undefined when
        // its upper bound lies below the lower one.
        m_Index = std::clamp(index, 0, std::max(0, static_cast<int>(m_List->size()) - 1));
        m_Block = m_List->empty() ? nullptr : (*m_List)[static_cast<std::size_t>(m_Index)].get();
        const std::filesystem::path& source = boxes.Box(box).Source;
        if (!source.empty()) {
            const std::string details = DescribeDataFile(source).Details;
            m_Details->setText(QString::fromStdString(details));
            m_Details->setVisible(!details.empty());
        }
    }
    // From here on news of the session can reach Changed, so the list, the index and the block are
    // set before it. CloseSoon below drops the subscription again when there is no block.
    m_Subscription = m_Session.Subscribe([this](const TSessionEvent& event) { Changed(event); });
    if (!m_Block) {
        CloseSoon();
        return;
    }
    Refresh(true);
    ShowEvents();
    // Keys the view does not take pass up to its parents, and so to this window's keyPressEvent.
    m_View->setFocus();
}

TSweepWindow::~TSweepWindow() {
    // Ended first, so that no news calls Changed on a window that is partly destroyed, nor while
    // the placement is being stored.
    m_Subscription.Reset();
    // A window that was never shown has no size of its own to hand back.
    if (m_WasShown && g_PlacementHooks.Store) g_PlacementHooks.Store(PlacementText());
}

// An empty source leaves the list empty, because AddMarkSource ignores it after the clear.
void TSweepWindow::SetMarkSource(TSweepMarkSource source) {
    g_MarkSources.clear();
    AddMarkSource(std::move(source));
}

void TSweepWindow::AddMarkSource(TSweepMarkSource source) {
    if (source) g_MarkSources.push_back(std::move(source));
}

void TSweepWindow::SetPlacementHooks(TPlotPlacementHooks hooks) {
    g_PlacementHooks = std::move(hooks);
}

QString TSweepWindow::TitleOf(int index, const std::string& shownBoxName) {
    // Index 4 of a box shown as "Cells" gives "Sweep 5 - Cells". The number goes in first and the
    // name last, so a percent sign followed by a digit in a name is not taken for a place to fill.
    return QStringLiteral("Sweep %1 - %2").arg(index + 1).arg(QString::fromStdString(shownBoxName));
}

// Finds the box's present number by the address of its list, so the answer stays right when boxes
// before it go: box 2 becomes 1 after box 0 is removed. A list no longer in the session gives -1,
// and m_List is only compared here, never followed.
int TSweepWindow::Box() const {
    if (!m_List) return -1;
    const std::vector<const TBlockList*> lists = m_Session.Boxes().Lists();
    const auto it = std::find(lists.begin(), lists.end(), m_List);
    return it == lists.end() ? -1 : static_cast<int>(it - lists.begin());
}

const TBlock* TSweepWindow::Block() const {
    return Box() >= 0 ? m_Block : nullptr;
}

// Brings m_Index and m_Block back in line with the box after its blocks changed, and returns false
// when the box is gone or empty. The old block may be deleted by then, so its address is compared
// but never followed.
bool TSweepWindow::Resolve() {
    if (Box() < 0) {
        m_List = nullptr;
        m_Block = nullptr;
        return false;
    }
    const TBlockList& list = *m_List;
    if (list.empty()) {
        m_Block = nullptr;
        return false;
    }
    // The block where it was, or wherever it moved to in the box; else the one now at its place
    // (or the last, when the box got shorter).
    const auto at = [&](int i) { return list[static_cast<std::size_t>(i)].get(); };
    const int count = static_cast<int>(list.size());
    // The usual case, where the block has not moved, needs no search.
    if (m_Index < count && at(m_Index) == m_Block) return true;
    for (int i = 0; i < count; ++i)
        if (at(i) == m_Block) {
            m_Index = i;
            return true;
        }
    // With index 4 in a box that shrank to 3 blocks this gives 2, the last one. The list is not
    // empty here, so the upper bound is at least 0.
    m_Index = std::clamp(m_Index, 0, count - 1);
    m_Block = at(m_Index);
    return true;
}

// Cuts the window off from the session at once but leaves the closing to the event loop. m_Closing
// makes further calls do nothing and turns away news and followed blocks in between.
void TSweepWindow::CloseSoon() {
    if (m_Closing) return;
    m_Closing = true;
    m_List = nullptr;
    m_Block = nullptr;
    m_Subscription.Reset();
    // An empty scene takes the view's pointers to blocks away, so a paint before the queued close
    // cannot follow one that has been deleted.
    m_View->SetScene({});
    // Not at once: the session may be telling its news to the observers after this one.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

// Sorts the session's news by what it makes stale. News of blocks, events and selection counts
// only for this window's box; frames and names lead to a refresh whatever the box, as the frame
// set is shared.
void TSweepWindow::Changed(const TSessionEvent& event) {
    if (m_Closing) return;
    switch (event.Change) {
    case TSessionChange::BoxRemoved:
        if (Box() < 0) {
            CloseSoon();
            return;
        }
        // Another box went, so this one may have a new number; the refresh asks for the title
        // again under it.
        Refresh();
        break;
    case TSessionChange::Blocks:
        if (event.Box != Box()) break;
        // The average is made anew from the blocks as they are now.
        m_AverageMade = false;
        // The view's scene still points to this average until it gets a new one, so Refresh or
        // CloseSoon has to follow before the next paint.
        m_Average.reset();
        // Has to come before Refresh, which reads m_Block: the block shown until now may be among
        // those deleted.
        if (!Resolve()) {
            CloseSoon();
            return;
        }
        Refresh();
        ShowEvents();
        break;
    case TSessionChange::Events:
        if (event.Box != Box()) break;
        ShowEvents();
        // The scene's blocks and frames are unchanged, so a repaint is enough to ask EventMarks
        // for the new marks.
        m_View->update();
        break;
    case TSessionChange::Selection:
        if (event.Box != Box()) break;
        m_AverageMade = false;
        m_Average.reset();
        Refresh();
        break;
    case TSessionChange::BoxRenamed:
    case TSessionChange::Frames:
        Refresh();
        break;
    case TSessionChange::BoxAdded:
    case TSessionChange::CurrentBox:
    case TSessionChange::Title:
        break;
    }
}

// Makes the average only when it is wanted and keeps it, so that stepping through the blocks of
// one box does not average them again. The window owns the result and the scene only borrows it.
const TBlock* TSweepWindow::AverageBlock() {
    if (!m_ShowAverage || !m_List) return nullptr;
    if (!m_AverageMade) {
        m_AverageMade = true;
        try {
            TBlockList result = AverageBlocks(*m_List, false);
            m_Average = result.empty() ? nullptr : std::move(result.front());
        } catch (const std::exception& e) {
            // Blocks of different sizes have no average: the overlay goes off and says why.
            m_Average.reset();
            ShowMessage(QStringLiteral("No average: %1").arg(QString::fromStdString(e.what())));
            // Without the blocker the switch would call SetShowAverage, which clears the message
            // just shown and starts a second Refresh inside the one that is running.
            const QSignalBlocker blocker(m_AverageBox);
            m_AverageBox->setChecked(false);
            m_ShowAverage = false;
        }
    }
    return m_Average.get();
}

// The one way from the window's state to the screen: it gathers title, units, overlays and average
// into a scene, hands that to the view and fills the table. m_Block has to be a living block on
// entry, so callers run Resolve first when the blocks have changed. With fit false the view keeps
// its zoom.
void TSweepWindow::Refresh(bool fit) {
    if (!m_Block || !m_List) return;
    const TBoxSet& boxes = m_Session.Boxes();
    const int box = Box();
    setWindowTitle(TitleOf(m_Index, boxes.ShownName(box)));

    TSweepScene scene;
    scene.Block = m_Block;
    scene.Frames = &m_Session.Frames();
    scene.View = m_ViewType;
    const TAxisUnits units = AxisUnitsOf(*m_Block, m_Settings.TimeTitle, m_Settings.ValueTitle);
    scene.TimeUnit = QString::fromStdString(units.Time);
    // The normalised views show ratios, without a unit.
    if (m_ViewType == dvReal || m_ViewType == dvLine)
        scene.ValueUnit = QString::fromStdString(units.Value);
    // The shown block is left out even when selected, since it is drawn as the main curve already.
    if (m_ShowSelected)
        for (const auto& block : *m_List)
            if (block && block->Selected && block.get() != m_Block)
                scene.Overlays.push_back(block.get());
    scene.Average = AverageBlock();
    // A painting error shown comes back at the next paint if its cause is still there.
    if (m_PaintErrorShown) ShowMessage({});
    m_View->SetScene(std::move(scene), fit);
    FillTable();
}

// Measures the shown block anew for each enabled frame, one row per frame in the order
// EnabledFrames gives. A failure does not leave this method: it becomes a blank value and a tool
// tip with the reason.
void TSweepWindow::FillTable() {
    const TFrameSet& frames = m_Session.Frames();
    const std::vector<int> enabled = EnabledFrames(frames);
    m_Table->setRowCount(static_cast<int>(enabled.size()));
    if (!m_Block) return;
    const TRealCells cells(DecimalSeparator());
    // Asked at each filling, so changed export options show at the next refresh.
    const TExportOptions options =
        m_Settings.ExportOptions ? m_Settings.ExportOptions() : TExportOptions{};
    // As the frames export measures a block: against the mean of frame 0's window, at the factor
    // of the X it proposes (3000, a factor of 1), measured as the export options say.
    QString baselineError;
    std::optional<TBlockMeasure> measure;
    try {
        // One measurement object serves all rows. If it cannot be made, each row stays blank and
        // carries this one error as its tool tip.
        measure.emplace(*m_Block, frames.Frame(0).Span, options.Measure);
    } catch (const std::exception& e) {
        baselineError = QString::fromStdString(e.what());
    }
    for (std::size_t row = 0; row < enabled.size(); ++row) {
        const int k = enabled[row];
        const TFrame& frame = frames.Frame(k);
        QString value;
        QString error = baselineError;
        if (measure) {
            try {
                value = CellText(ScaledFrameValue(FrameValue(*measure, frame, options.ExportNegate),
                                                  KindFactor(frame.Kind, FrameFactor(kDefaultX))),
                                 cells);
            } catch (const std::exception& e) {
                // A frame that cannot be measured blanks only its own row; the loop goes on with
                // the next.
                error = QString::fromStdString(e.what());
            }
        }
        const int r = static_cast<int>(row);
        const auto set = [&](int column, const QString& text) {
            auto* item = new QTableWidgetItem(text);
            if (column != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!error.isEmpty()) item->setToolTip(error);
            // The table takes ownership of the item and deletes the one it replaces.
            m_Table->setItem(r, column, item);
        };
        set(0, QString::number(k));
        set(1, QString::fromStdString(frames.TypeName(frame.Kind)));
        set(2, value);
    }
}

// Shows the block at index, held to the ends of the box: a step back from the first block asks for
// -1 and gets 0. A true Resolve also promises a list that is not empty, which the clamp needs.
void TSweepWindow::ShowBlock(int index) {
    if (!Resolve()) return;
    const int count = static_cast<int>(m_List->size());
    m_Index = std::clamp(index, 0, count - 1);
    m_Block = (*m_List)[static_cast<std::size_t>(m_Index)].get();
    Refresh();
}

void TSweepWindow::StepBlock(int delta) {
    ShowBlock(m_Index + delta);
}

void TSweepWindow::SetView(TViewType view) {
    if (view == m_ViewType) return;
    m_ViewType = view;
    // Another view has other values: the value axis is fitted, the time axis stays.
    const TSweepSpan time = m_View->Range().Time();
    // This fits both axes. The time span saved above is then put back by SetRange, while the value
    // span is read only after the fit and so is the new one.
    Refresh(true);
    m_View->SetRange(time, m_View->Range().Value());
}

void TSweepWindow::SetFollow(bool on) {
    // If the switch differs, setChecked runs this method a second time before it returns. The
    // inner call sets m_Follow and emits the signal; the outer one then finds nothing changed and
    // leaves, so FollowChanged goes out once.
    if (m_FollowBox->isChecked() != on) m_FollowBox->setChecked(on); // comes back here
    if (on == m_Follow) return;
    m_Follow = on;
    emit FollowChanged(on);
}

// Takes over the block chosen elsewhere, possibly in another box, while following is on. An index
// outside the box or the list is ignored, leaving the present block on show.
void TSweepWindow::FollowBlock(int box, int index) {
    if (!m_Follow || m_Closing) return;
    const TBoxSet& boxes = m_Session.Boxes();
    if (box < 0 || box >= boxes.Count()) return;
    const TBlockList& list = boxes.List(box);
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    // The average belongs to a whole box, so a move within the same list keeps it.
    if (&list != m_List) {
        m_AverageMade = false;
        m_Average.reset();
    }
    m_List = &list;
    m_Index = index;
    m_Block = list[static_cast<std::size_t>(index)].get();
    Refresh();
    // m_EventsList is the box whose events the panel holds; a step within that box does not fill
    // the panel again.
    if (m_EventsList != m_List) ShowEvents();
}

void TSweepWindow::SetShowSelected(bool on) {
    if (m_SelectedBox->isChecked() != on) m_SelectedBox->setChecked(on);
    if (on == m_ShowSelected) return;
    m_ShowSelected = on;
    // Clears an old message before the new one is set. ShowMessage also resets m_PaintErrorShown,
    // so the Refresh at the end does not wipe out the hint given here.
    ShowMessage({});
    if (on && m_List && std::none_of(m_List->begin(), m_List->end(), [this](const auto& b) {
            return b && b->Selected && b.get() != m_Block;
        }))
        ShowMessage(QStringLiteral("No other block of the box is selected"));
    Refresh();
}

void TSweepWindow::SetShowAverage(bool on) {
    if (m_AverageBox->isChecked() != on) m_AverageBox->setChecked(on);
    if (on == m_ShowAverage) return;
    m_ShowAverage = on;
    // Has to come before Refresh, which may itself put up the reason why there is no average.
    ShowMessage({});
    Refresh();
}

// Both a drag in the view and a typed window end here. Nothing is redrawn directly: FramesChanged
// has to follow the edit, and the view and table are renewed when Changed hears of the frames.
void TSweepWindow::MoveFrame(int frame, TFrameSpan span) {
    TFrameSet& frames = m_Session.EditFrames();
    if (frame < 0 || frame >= frames.Count()) return;
    frames.Frame(frame).Span = span;
    m_Session.FramesChanged();
}

void TSweepWindow::TypeFrame(int frame) {
    const TFrameSet& frames = m_Session.Frames();
    if (frame < 0 || frame >= frames.Count()) return;
    const std::string separator = DecimalSeparator();
    const QString shown =
        QString::fromStdString(FrameWindowText(frames.Frame(frame).Span, separator));
    QString text = shown;
    TQuestions& ask = TQuestions::Current();
    // Returns false when the question is cancelled; the frame then stays as it was.
    if (!ask.InputQuery(this, QStringLiteral("Frame %1").arg(frame),
                        QStringLiteral("Window of frame %1, start - finish in ms:").arg(frame),
                        text))
        return;
    if (text.trimmed() == shown) return; // confirmed as it was: the exact values stay
    const std::optional<TFrameSpan> span = ParseFrameWindow(text.toStdString(), separator);
    if (!span) {
        ask.Message(this,
                    QStringLiteral("\"%1\" is no window: type its start and finish in ms, as %2")
                        .arg(text, QString::fromStdString(FrameWindowText({1.0, 10.0}, separator))),
                    TMsgStyle::Error, mbOK);
        return;
    }
    // Only a finish before the start is refused; a window whose start and finish are equal is let
    // through.
    if (span->Finish < span->Start) {
        ask.Message(this,
                    QStringLiteral("The window of frame %1 must not end before it starts: %2")
                        .arg(frame)
                        .arg(text),
                    TMsgStyle::Error, mbOK);
        return;
    }
    MoveFrame(frame, *span);
}

// Any new text takes the place of a painting error, so the flag falls with it and Refresh clears
// only a message that really is one.
void TSweepWindow::ShowMessage(const QString& text) {
    m_Message->setText(text);
    m_PaintErrorShown = false;
}

void TSweepWindow::ShowReadout(bool valid, double time, double value) {
    if (!valid) {
        m_Readout->clear();
        return;
    }
    QLocale locale;
    // Keeps 1234.5 from being written with a separator between the thousands.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const TSweepMapping map = m_View->Mapping();
    const TSweepScene& scene = m_View->Scene();
    // The decimals follow the zoom: at 0.05 ms per pixel the time has two, and zooming in adds
    // more.
    QString text = locale.toString(time, 'f', ReadoutDecimals(map.TimePerPixel()));
    if (!scene.TimeUnit.isEmpty()) text += ' ' + scene.TimeUnit;
    text +=
        QStringLiteral(" : ") + locale.toString(value, 'f', ReadoutDecimals(map.ValuePerPixel()));
    if (!scene.ValueUnit.isEmpty()) text += ' ' + scene.ValueUnit;
    m_Readout->setText(text);
}

void TSweepWindow::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that the keypad's plus, minus and arrows work like the others.
    // Shift is let through because many keyboards need it for plus; with any other modifier the
    // key goes to the base class.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier) {
        TPlaceForm::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        StepBlock(-1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        StepBlock(1);
        break;
    case Qt::Key_Home:
        m_View->Fit();
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        // A key has no mouse point to zoom about, so the middle of the plot area stands in for it.
        m_View->ZoomTimeAt(TSweepView::kNotchZoom, m_View->PlotArea().center().x());
        break;
    case Qt::Key_Minus:
        // The factor is 1 / 0.8 = 1.25, the inverse of the plus key's.
        m_View->ZoomTimeAt(1.0 / TSweepView::kNotchZoom, m_View->PlotArea().center().x());
        break;
    case Qt::Key_S:
        SetShowSelected(!m_ShowSelected);
        break;
    case Qt::Key_A:
        SetShowAverage(!m_ShowAverage);
        break;
    case Qt::Key_F:
        SetFollow(!m_Follow);
        break;
    case Qt::Key_E:
        // With the mouse off the plot area there is no time to put an event at, and the key does
        // nothing.
        if (const std::optional<double> at = m_View->MouseTime()) AddEventAt(*at);
        break;
    case Qt::Key_F10:
        SetView(dvReal);
        break;
    case Qt::Key_F11:
        // As in the grid's menu: F11 the linearised view, F12 the normalised one not shown now.
        SetView(dvLine);
        break;
    case Qt::Key_F12:
        // From dvNorN this goes to dvNorP, from any other view to dvNorN, so pressing it again
        // switches between the two.
        SetView(m_ViewType == dvNorN ? dvNorP : dvNorN);
        break;
    case Qt::Key_F1:
        ShowHelpTopic(m_Settings.HelpContext);
        break;
    default:
        // Left to the base class without the accept below, so that keys unknown here can still be
        // used elsewhere.
        TPlaceForm::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TSweepWindow::showEvent(QShowEvent* event) {
    TPlaceForm::showEvent(event);
    m_WasShown = true;
}

// Takes only the size and the maximised state from the text. An empty or unusable text gives the
// default size, which is fitted to the screen like a stored one.
void TSweepWindow::ApplyPlacement(const QString& text) {
    const TPlacement p = ParsePlacement(text.toStdString());
    const QSize wanted = text.isEmpty() || !p.Usable() ? QSize(kDefaultWidth, kDefaultHeight)
                                                       : QSize(p.Width, p.Height);
    // Never larger than the screen, nor too small to use; the window system chooses the place.
    resize(FittedClientSize(wanted, ScreenAreaOf(frameGeometry()),
                            QSize(kDefaultWidth, kDefaultHeight)));
    if (p.Maximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

QString TSweepWindow::PlacementText() const {
    return SavePlacement(*this);
}

// Fills the events panel for the present box and records which list it now holds. A box without an
// event table empties the panel and hides the dock, while a table with no events in it keeps the
// dock on show.
void TSweepWindow::ShowEvents() {
    const int box = Box();
    m_EventsList = box >= 0 ? m_List : nullptr;
    const TBoxEventTable* table = box >= 0 ? m_Session.Events().Table(box) : nullptr;
    QString unit;
    if (m_Block)
        unit = QString::fromStdString(
            AxisUnitsOf(*m_Block, m_Settings.TimeTitle, m_Settings.ValueTitle).Value);
    m_EventsPanel->SetEvents(table ? table->Events : std::vector<TEvent>{}, unit);
    m_EventsDock->setVisible(table != nullptr);
}

std::vector<TSweepBlockMarks> TSweepWindow::EventMarks(const TBlock& block) const {
    const int box = Box();
    // Events are looked up by m_Index, which is the place of the shown block only; any other block
    // gets no marks.
    if (box < 0 || &block != m_Block) return {};
    const TBoxEvents& events = m_Session.Events();
    // The events of the block are those from first up to but not including last in the box's
    // table. An equal pair means none, and returns before the table is followed.
    const auto [first, last] = events.EventsOfBlock(box, static_cast<std::size_t>(m_Index));
    if (first == last) return {};
    const std::vector<TEvent>& list = events.Table(box)->Events;
    const int n = block.Count();
    // The trace's value at ms, between the two samples around it.
    const auto valueAt = [&](double ms) {
        const double dt = block.SampleInterval();
        if (n == 0) return TEvent::kNaN;
        // Without a usable interval, NaN included, a time cannot be turned into a sample, so the
        // first sample's value is used.
        if (!(dt > 0)) return block.PhysicalValue(0);
        // With samples 0.5 ms apart, 1.2 ms lies at 2.4: the value is sample 2 plus 0.4 of the
        // step to sample 3. Times outside the block take the value at its nearer end, where i and
        // j are the same for the last sample.
        const double at = std::clamp(ms / dt, 0.0, static_cast<double>(n - 1));
        const int i = std::min(static_cast<int>(at), n - 1);
        const int j = std::min(i + 1, n - 1);
        return block.PhysicalValue(i) +
               (at - i) * (block.PhysicalValue(j) - block.PhysicalValue(i));
    };
    TSweepBlockMarks onsets{kOnsetColour, {}};
    TSweepBlockMarks peaks{kPeakColour, {}};
    for (std::size_t k = first; k < last; ++k) {
        const TEvent& e = list[k];
        onsets.Marks.Points.push_back({e.OnsetMs, valueAt(e.OnsetMs)});
        // A peak in the next segment of a gap-free recording lies past this block's samples.
        const double peak = e.PeakSample >= 0 && e.PeakSample < n
                                ? block.PhysicalValue(static_cast<int>(e.PeakSample))
                                : e.Baseline + e.Amplitude;
        peaks.Marks.Points.push_back({e.PeakMs, peak});
    }
    return {onsets, peaks};
}

void TSweepWindow::ShowEvent(std::size_t index) {
    const int box = Box();
    const TBoxEventTable* table = box >= 0 ? m_Session.Events().Table(box) : nullptr;
    if (!table || index >= table->Events.size()) return;
    const TEvent& e = table->Events[index];
    // The block comes first, since the time range set below is meant for the event's own block.
    ShowBlock(static_cast<int>(e.Block));
    const TEventExtract window =
        m_Settings.EventExtract ? m_Settings.EventExtract() : TEventExtract{};
    // Never a window of no time: at least a ms either side.
    const double before = std::max(window.BeforeMs, 1.0);
    // The span is stretched to reach the peak. With an onset at 100 ms, a peak at 112 ms and 5 ms
    // asked for on both sides, after becomes 12 and the view shows 95 to 112 ms.
    const double after = std::max({window.AfterMs, e.PeakMs - e.OnsetMs, 1.0});
    // Only the time axis moves; the value axis keeps its zoom, so events can be compared by height
    // while going through them.
    m_View->SetRange({e.OnsetMs - before, e.OnsetMs + after}, m_View->Range().Value());
    m_EventsPanel->SelectEvent(index);
}

// Adds an event at a time of the shown block, for the E key and the context menu alike. It returns
// true only when one was added; an exception and a refusal both end in a message and false.
bool TSweepWindow::AddEventAt(double ms) {
    const int box = Box();
    if (box < 0 || !m_Block) return false;
    const TEventOptions options =
        m_Settings.EventOptions ? m_Settings.EventOptions() : TEventOptions{};
    std::optional<std::size_t> added;
    try {
        // The time under the mouse is turned into a sample index of the shown block, as Add works
        // on samples.
        added = m_Session.Events().Add(box, static_cast<std::size_t>(m_Index), m_Block->IndexOf(ms),
                                       options);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return false;
    }
    if (!added) {
        ShowMessage(QStringLiteral("No event can be put at %1 ms: one starts there already, or "
                                   "the block has too few samples")
                        .arg(QLocale().toString(ms, 'f', 2)));
        return false;
    }
    ShowMessage({});
    m_EventsPanel->SelectEvent(*added);
    return true;
}
