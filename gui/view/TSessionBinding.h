// TSessionBinding: the box bar and the grid view showing the session's boxes.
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
class TSessionBinding : public QObject {
    Q_OBJECT
public:
    // The session must outlive the binding; bar and grid may go first.
    TSessionBinding(TSession& session, TListBtnPanel* bar, TBoxer* grid, QObject* parent = nullptr);
    ~TSessionBinding() override;

private:
    void Changed(const TSessionEvent& event);
    void ShowCurrent();
    void AddButton(int index);

    TSession& m_Session;
    QPointer<TListBtnPanel> m_Bar;
    QPointer<TBoxer> m_Grid;
    TSessionObservers::TSubscription m_Subscription;
    // While the binding itself moves the bar's choice: the bar's news of it is not a user's press.
    bool m_Choosing = false;
};
