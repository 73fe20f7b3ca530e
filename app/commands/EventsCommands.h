// TEventsCommands: the Events menu: the search of the current box by the method of the Options,
// a box of the blocks of its events, their table in CSV, and forgetting them.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

class TEventsCommands {
public:
    explicit TEventsCommands(const TCommandContext& context) : m_Context(context) {}
    // Each command with its test: Detect needs a box of blocks, Extract a box with events,
    // Events -> CSV and Clear a box whose events were searched.
    void AddTo(TCommandTable& table);

    // Searches the current box with the Options' events (the meter shows how far it has come);
    // "<n> events found in <box>". Options that cannot be used are an error; the box's events
    // stay as they were.
    void Detect();
    // A new box "EVT <box>" of one block per event (Extract's times before and after its onset),
    // current; "<n> events extracted in <box>", and how many were too near their block's ends.
    void Extract();
    // The table tervako-batch events --csv writes for the box's recording, of its events now.
    void ToCsv();
    // Forgets the current box's events.
    void Clear();

private:
    int Box() const;
    bool HasBlocks() const;
    bool HasTable() const;
    QString BoxName() const;

    TCommandContext m_Context;
};
