// TSessionBinding: the box bar and the grid view showing the session's boxes, each box with its
// own view, gains and offset.
#pragma once

#include "core/session/TSession.h"

#include <QObject>
#include <QPointer>

class TBoxer;
class TListBtnPanel;

// The bar holds a button per box of the session (its shown name, the whole name as the tool tip)
// with the current box's button down; the grid shows the current box's blocks and draws with the
// session's frames. A press on a button makes its box the session's current box; everything else
// follows the session's news. The bar's fixed entry is "Trash", box 0.
//
// The grid shows each box with the view state the box keeps (TBox::View), and every change the
// user makes to it (view, gains, offset) goes back to the box on show. A box shown for the first
// time with blocks, or a shown box that gets its first blocks, is fitted first (FitNewBoxView):
// a recording opens with gains that fit its blocks, an Oskan box at gain 1.
//
// The grid marks the onsets of the shown box's events (TBoxer::SetEventOnsets) as its blocks and
// events change.
class TSessionBinding : public QObject {
    Q_OBJECT
public:
    // The session must outlive the binding; bar and grid may go first.
    TSessionBinding(TSession& session, TListBtnPanel* bar, TBoxer* grid, QObject* parent = nullptr);
    ~TSessionBinding() override;

private:
    void Changed(const TSessionEvent& event);
    void ShowCurrent();
    // The grid shows box index's blocks with its view state, fitted first when it never was.
    void ShowBox(int index);
    // The grid's marks of box index's events.
    void ShowEvents(int index);
    void AddButton(int index);

    TSession& m_Session;
    QPointer<TListBtnPanel> m_Bar;
    QPointer<TBoxer> m_Grid;
    TSessionObservers::TSubscription m_Subscription;
    // While the binding itself moves the bar's choice: the bar's news of it is not a user's press.
    bool m_Choosing = false;
    // While the binding hands the grid a box's view state: the grid's news of it is not a change.
    bool m_Applying = false;
};
