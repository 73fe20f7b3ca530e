// TSweepWindow: the sweep window, one block of a box shown large (TSweepView) with a table of its
// frame measurements, stepping through the box's blocks and following the session.
#pragma once

#include "core/export/TExportOptions.h"
#include "core/model/TBlock.h"
#include "core/session/TSession.h"
#include "gui/base/TPlaceForm.h"
#include "gui/export/TPlot.h"
#include "gui/sweep/TSweepMarks.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QDockWidget;
class QLabel;
class QMenu;
class QTableWidget;
class TEventsPanel;
class TSweepView;

// What the window reads from the one that opens it.
struct TSweepSettings {
    // The view it opens in (the grid's).
    TViewType View = dvReal;
    // The units of blocks whose recording names no channel (the Options' XTitle and YTitle).
    std::string TimeTitle = "ms";
    std::string ValueTitle = "mV";
    // The frames export's options as they are when the table is filled (the sign of the values).
    std::function<TExportOptions()> ExportOptions;
    // The help topic of F1.
    int HelpContext = 0;
    // The Options' events: how an event put by hand in a box without events is measured, and
    // the window around an event chosen in the list (Extract's times before and after its onset).
    std::function<TEventOptions()> EventOptions;
    std::function<TEventExtract()> EventExtract;
};

// The window shows block Index of box Box of the session and follows the session's news: the
// blocks of its box change (the block shown keeps its place, or the nearest block takes it when
// it left the box; the window closes when the box is empty), its box goes (the window closes), the
// frames change (the bands move, the table is filled anew). Dragging a band (or typing a frame's
// window after a double click on it) edits the session's frame set and tells the session, so that
// the grid and a frames editor follow.
//
// Keys: Page Up, Page Down and the arrows step to the previous or next block of the box; Home fits
// the sweep; + and - zoom the time axis about its middle; S overlays the box's selected blocks,
// A the box's average; F follows the grid's current block (Follow); F10, F11 and F12 choose the
// view as in the grid; F1 shows the help topic. Not modal: several may be open. Its size comes
// from the placement hooks at creation and goes back to them when it is destroyed.
//
// The events of its box (TBoxEvents) are listed beside the sweep while the box has a table of
// them (EventsPanel, in a dock under it at first): a click on a row shows the event's block and
// zooms to it, Delete removes the selected events. E, or Add Event Here of the menu of a right
// click, puts an event at the mouse. The onsets and peaks of the shown block's events are marked on
// the sweep.
class TSweepWindow : public TPlaceForm {
    Q_OBJECT
public:
    // The session must outlive the window. A box or block that does not exist shows the nearest
    // block; a box without blocks closes the window at once.
    TSweepWindow(TSession& session, int box, int index, TSweepSettings settings,
                 QWidget* parent = nullptr);
    ~TSweepWindow() override;

    // The box shown (its index among the session's boxes now, -1 when it has gone) and the block's
    // 0-based index in it; the block itself (null when none).
    int Box() const;
    int Index() const { return m_Index; }
    const TBlock* Block() const;
    // "Sweep <1-based position> - <the box's name as the bar shows it>".
    static QString TitleOf(int index, const std::string& shownBoxName);

    // The block at index of the box (brought into the box); the zoom stays.
    void ShowBlock(int index);
    // The block delta places on, stopping at the box's ends.
    void StepBlock(int delta);

    TViewType View() const { return m_ViewType; }
    void SetView(TViewType view);

    // Whether the window shows the grid's current block: FollowBlock then shows what it is told,
    // and every change of the switch is told by FollowChanged.
    bool Follow() const { return m_Follow; }
    void SetFollow(bool on);
    // The grid's current block is block index of box: shown when Follow is on and it exists.
    void FollowBlock(int box, int index);

    // The overlays: the box's selected blocks (other than the one shown) and the box's average
    // (AverageBlocks of its selected blocks, or of all when none is selected). The average is off,
    // and the status line says why, when the blocks' sizes differ.
    bool ShowSelected() const { return m_ShowSelected; }
    void SetShowSelected(bool on);
    bool ShowAverage() const { return m_ShowAverage; }
    void SetShowAverage(bool on);

    // The frame set's window of frame as span (a drag of its band): the session is told.
    void MoveFrame(int frame, TFrameSpan span);
    // Asks for frame's window as text ("1.00 - 10.00"; TQuestions::InputQuery) and sets it; a text
    // that gives no window is reported and changes nothing.
    void TypeFrame(int frame);

    TSweepView* SweepView() const { return m_View; }
    // The side table: one row per enabled measurement frame (2 onward), its number, its type name
    // and its value for the block shown, as the frames export writes it.
    QTableWidget* FrameTable() const { return m_Table; }
    // The status line's message (an overlay that is off and why, a paint error) and the readout of
    // the time and value under the mouse.
    QLabel* Message() const { return m_Message; }
    // Under the table: the comment and the tags of the box's recording (hidden without either).
    QLabel* Details() const { return m_Details; }
    QLabel* MouseReadout() const { return m_Readout; }
    QCheckBox* FollowBox() const { return m_FollowBox; }

    // The list of the box's events, and the dock that holds it (hidden while the box has none).
    TEventsPanel* EventsPanel() const { return m_EventsPanel; }
    QDockWidget* EventsDock() const { return m_EventsDock; }
    // Event index of the box's table: its block shown, the time axis from the time before its
    // onset to the time after it (EventExtract), its row selected.
    void ShowEvent(std::size_t index);
    // Add Event Here: an event put at time ms of the shown block (its nearest sample); false,
    // with the reason in the status line, when none could be put there.
    bool AddEventAt(double ms);
    // The menu of a right click on the sweep: "Add Event &Here".
    QMenu* ContextMenu() const { return m_ContextMenu; }

    // Where the measurements' marks come from, for every sweep window (none by default): the
    // windows ask a list of sources; SetMarkSource makes source the only one, AddMarkSource adds
    // one. Each window adds the marks of its box's events of its own.
    static void SetMarkSource(TSweepMarkSource source);
    static void AddMarkSource(TSweepMarkSource source);
    // Where new sweep windows take their placement text ("Places"/"Sweep") and where they leave it.
    static void SetPlacementHooks(TPlotPlacementHooks hooks);
    // Placement text "L,T,W,H," (flag "m" when maximized); new windows take its size and the
    // maximized flag, the window system chooses where they appear.
    QString PlacementText() const;

signals:
    void FollowChanged(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Changed(const TSessionEvent& event);
    // Finds the list and the block again after the boxes changed; false when the box has gone.
    bool Resolve();
    void CloseSoon();
    void Refresh(bool fit = false);
    void FillTable();
    void ShowMessage(const QString& text);
    void ShowReadout(bool valid, double time, double value);
    const TBlock* AverageBlock();
    void ApplyPlacement(const QString& text);
    // The list of the box's events as they are now, in sight while the box has a table.
    void ShowEvents();
    // The marks of block's events: their onsets and their peaks.
    std::vector<TSweepBlockMarks> EventMarks(const TBlock& block) const;

    TSession& m_Session;
    TSweepSettings m_Settings;
    TSessionObservers::TSubscription m_Subscription;
    const TBlockList* m_List = nullptr; // the box's list, while the box is there
    const TBlock* m_Block = nullptr;    // the block shown, while it is in the box
    int m_Index = 0;
    TViewType m_ViewType = dvReal;
    bool m_Follow = false;
    bool m_ShowSelected = false;
    bool m_ShowAverage = false;
    std::unique_ptr<TBlock> m_Average; // made when first needed after the box's blocks changed
    bool m_AverageMade = false;
    bool m_Closing = false;
    bool m_PaintErrorShown = false; // the message is the drawing's error
    bool m_WasShown = false;

    TSweepView* m_View = nullptr;
    QTableWidget* m_Table = nullptr;
    QCheckBox* m_FollowBox = nullptr;
    QCheckBox* m_SelectedBox = nullptr;
    QCheckBox* m_AverageBox = nullptr;
    QLabel* m_Message = nullptr;
    QLabel* m_Details = nullptr;
    QLabel* m_Readout = nullptr;
    TEventsPanel* m_EventsPanel = nullptr;
    QDockWidget* m_EventsDock = nullptr;
    QMenu* m_ContextMenu = nullptr;
    const TBlockList* m_EventsList = nullptr; // the box whose events the list shows
};
