// TCommandTable: the commands by their names.
#include "app/commands/TCommandTable.h"

void TCommandTable::Add(TCommand command, TAction run, TTest enabled) {
    m_Rows[command] = TRow{std::move(run), std::move(enabled)};
}

bool TCommandTable::Enabled(TCommand command) const {
    const auto it = m_Rows.find(command);
    return it != m_Rows.end() && (!it->second.Enabled || it->second.Enabled());
}

bool TCommandTable::HasTest(TCommand command) const {
    const auto it = m_Rows.find(command);
    return it != m_Rows.end() && static_cast<bool>(it->second.Enabled);
}

void TCommandTable::Run(TCommand command) const {
    const auto it = m_Rows.find(command);
    if (it == m_Rows.end() || (it->second.Enabled && !it->second.Enabled())) return;
    // A copy: the command may replace the table's rows while it runs.
    const TAction run = it->second.Run;
    if (run) run();
}
