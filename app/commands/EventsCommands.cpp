// TEventsCommands: the events of the current box, found, extracted, exported and forgotten.
#include "app/commands/EventsCommands.h"

#include "app/commands/ExportCommands.h"
#include "core/boxes/BoxNames.h"
#include "core/boxes/EventBlocks.h"
#include "core/export/EventsCsv.h"
#include "core/export/ExportPreparation.h"
#include "core/session/TSession.h"
#include "core/settings/TSettings.h"

#include <stdexcept>

namespace {

// The meter's steps for a search, whatever the number of samples.
constexpr std::int64_t kSearchSteps = 1000;

} // namespace

// Detect has the session search a box and keep an event table under the box's index; the other
// commands look that table up again by the current index. Extraction turns its events into a new
// box, the CSV export writes them to a file, and Clear drops the table. A failed export is
// reported here, while errors from the other commands pass to the caller.
void TEventsCommands::AddTo(TCommandTable& table) {
    table.Add(
        TCommand::EventsDetect, [this] { Detect(); }, [this] { return HasBlocks(); });
    table.Add(
        TCommand::EventsExtract, [this] { Extract(); },
        [this] { return m_Context.Session.Events().HasEvents(Box()); });
    table.Add(
        TCommand::EventsCsv, [this] { ToCsv(); }, [this] { return HasTable(); });
    table.Add(
        TCommand::EventsClear, [this] { Clear(); }, [this] { return HasTable(); });
}

int TEventsCommands::Box() const {
    return m_Context.Session.Boxes().ItemIndex();
}

bool TEventsCommands::HasBlocks() const {
    const TBlockList* current = m_Context.Session.Boxes().Current();
    return current != nullptr && !current->empty();
}

bool TEventsCommands::HasTable() const {
    // A search that found nothing can still leave a table, so this is weaker than HasEvents, which
    // Extract's test uses.
    return m_Context.Session.Events().Table(Box()) != nullptr;
}

QString TEventsCommands::BoxName() const {
    return QString::fromStdString(m_Context.Session.Boxes().ShownName(Box()));
}

void TEventsCommands::Detect() {
    if (!HasBlocks()) return;
    const TExportMeter meter = m_Context.Progress();
    std::size_t count = 0;
    {
        // The inner scope ends the meter's run before the status text is written.
        const TMeterRun run(meter, "FINDING EVENTS", kSearchSteps);
        std::int64_t shown = 0;
        count = m_Context.Session.Events().Detect(
            Box(), m_Context.Settings.Events, [&](std::int64_t done, std::int64_t total) {
                // Progress is scaled to thousandths: 500 of 2000 gives step 250. A total of 0
                // counts as finished, which also avoids dividing by zero.
                const std::int64_t step = total > 0 ? done * kSearchSteps / total : kSearchSteps;
                // The meter is called only when the scaled step changes, so a long search doesn't
                // call it for every report; Step may be empty.
                if (step != shown && meter.Step) meter.Step(step);
                shown = step;
            });
    }
    m_Context.Status(false, QString("%1 events found in %2").arg(count).arg(BoxName()));
}

void TEventsCommands::Extract() {
    const TBoxEventTable* table = m_Context.Session.Events().Table(Box());
    const TBlockList* current = m_Context.Session.Boxes().Current();
    if (!table || !current || table->Events.empty()) return;
    TEventBlocks result =
        ExtractEventBlocks(*current, table->Events, m_Context.Settings.EventExtract);
    // Thrown before AddResults, so a box without usable events adds nothing to the session.
    if (result.Blocks.empty())
        throw std::runtime_error("Every event of the box lies too near its block's ends for the "
                                 "time before and after its onset: no block to extract");
    // Read before the move below, after which the list's size can't be relied on.
    const std::size_t taken = result.Blocks.size();
    const std::string name = m_Context.Session.AddResults(kEventsBoxMark, std::move(result.Blocks));
    QString text =
        QString("%1 events extracted in %2").arg(taken).arg(QString::fromStdString(name));
    // With 8 blocks taken and 2 skipped, the text reads "8 events extracted in", the name, then ",
    // 2 too near their block's ends".
    if (result.Skipped > 0) text += QString(", %1 too near their block's ends").arg(result.Skipped);
    m_Context.Status(false, text);
}

void TEventsCommands::ToCsv() {
    try {
        const TBoxEventTable* table = m_Context.Session.Events().Table(Box());
        const TBlockList* current = m_Context.Session.Boxes().Current();
        if (!table || !current) throw EExportError("The box has no events: Detect finds them");
        // A copy, so this export's title and filters don't leak into the request shared with other
        // exports.
        TFileRequest request = m_Context.Dialogs.DlgExpo;
        request.Title = "Export Events to CSV";
        request.Filters = {"CSV files (*.csv)", "All files (*)"};
        request.FilterIndex = 0;
        request.DefaultSuffix = "csv";
        const auto target = TExportCommands(m_Context).AskTarget(request, "-ev", "csv", false);
        // Without a target nothing is written and the remembered folder stays.
        if (!target) return;
        const TBox& box = m_Context.Session.Boxes().Box(Box());
        // The file column: the box's recording, or its name for a box made in the program.
        const std::string source =
            box.Source.empty() ? BoxName().toStdString() : box.Source.string();
        const std::string result = ExportEventsCsv(target->File, source, *current, table->Events,
                                                   m_Context.Settings.YTitle);
        // Reached only when the export didn't throw, so a failed one doesn't change the folder
        // offered next time.
        m_Context.Dialogs.DlgExpo.InitialDir = target->Folder;
        m_Context.Status(false, QString::fromStdString(result));
    } catch (const std::exception& e) {
        m_Context.ExportFailed(e);
    }
}

void TEventsCommands::Clear() {
    // The status changes only if the session had something to forget.
    if (m_Context.Session.Events().Clear(Box()))
        m_Context.Status(false, QString("The events of %1 forgotten").arg(BoxName()));
}
