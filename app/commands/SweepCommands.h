// TSweepCommands: View > Sweep, a double click on a pane and Enter on the current block open the
// block in a sweep window; the open sweep windows follow the grid's view and, when asked, its
// current block.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"
#include "core/session/TSessionEvent.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <vector>

class TBoxer;
class TSweepWindow;

class TSweepCommands : public QObject {
    Q_OBJECT
public:
    // grid: the grid whose blocks the windows show (its double clicks, Enter, view and current
    // cell); it must outlive the commands. helpContext: the windows' help topic (F1).
    TSweepCommands(const TCommandContext& context, TBoxer* grid, int helpContext);
    // Closes every sweep window, so that none outlives the session.
    ~TSweepCommands() override;
    void AddTo(TCommandTable& table);

    // A new sweep window on block index (0-based) of the current box, in front; nothing (null)
    // when the box has no such block.
    TSweepWindow* Open(int index);
    // View > Sweep: the block of the grid's current cell.
    TSweepWindow* OpenCurrent();
    // The sweep windows open now, the first opened first.
    std::vector<TSweepWindow*> Windows() const;
    // Destroys every sweep window; each hands back its placement.
    void CloseAll();

    // New sweep windows take their size from "Places"/"Sweep" of the settings file, and each hands
    // its placement back there when it goes, while the Options keep the placement of plots.
    void KeepPlacementIn(const std::filesystem::path& settingsFile);

private:
    // Tells the windows that follow the grid which block its current cell shows.
    void FollowGrid();
    bool CanOpen(int index) const;

    TCommandContext m_Context;
    int m_HelpContext = 0;
    std::vector<QPointer<TSweepWindow>> m_Windows;
    TSessionObservers::TSubscription m_Subscription;
};
