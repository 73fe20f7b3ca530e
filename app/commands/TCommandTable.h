// TCommandTable: what each command does and whether it can run now.
#pragma once

#include "app/commands/TCommand.h"

#include <functional>
#include <map>

// Each concern's commands add themselves; the menus and keys run them by their TCommand. A
// command without an Enabled test can always run.
class TCommandTable {
public:
    using TAction = std::function<void()>;
    using TTest = std::function<bool()>;

    // A command added twice keeps its last action.
    void Add(TCommand command, TAction run, TTest enabled = {});
    bool Has(TCommand command) const { return m_Rows.count(command) != 0; }
    // Whether it is there and can run now.
    bool Enabled(TCommand command) const;
    // Whether its Enabled answer may change while the program runs (the menu item then follows it).
    bool HasTest(TCommand command) const;
    // Runs the command when it can run; nothing otherwise (also when it comes by a key before its
    // menu item was updated). Exceptions pass to the caller.
    void Run(TCommand command) const;

private:
    struct TRow {
        TAction Run;
        TTest Enabled;
    };
    std::map<TCommand, TRow> m_Rows;
};
