// TBlocksCommands: the sweep arithmetic on the current box.
#include "app/commands/BlocksCommands.h"

#include "core/boxes/BlockArithmetic.h"
#include "core/session/TSession.h"

// Registers the Blocks commands with the tests that enable them, and runs them on the session's
// current box. The commands that compute share one path: the count of blocks taking part is put
// into a status text, the arithmetic builds a new list, and AddResults gives that list to the
// session and reports the box's name. Setting the reference only marks a block in the session,
// which the subtraction reads later. The handlers dereference Current() unchecked, so the tests
// given here must hold when they run.
void TBlocksCommands::AddTo(TCommandTable& table) {
    const auto blocks = [this] { return HasBlocks(); };
    table.Add(
        TCommand::BlocksAverage, [this] { Average(false); }, blocks);
    table.Add(
        TCommand::BlocksAverageSD, [this] { Average(true); }, blocks);
    table.Add(
        TCommand::BlocksSubtractBaseline, [this] { SubtractBaseline(); }, blocks);
    table.Add(
        TCommand::BlocksSetReference, [this] { SetReference(); }, [this] { return OnBlock(); });
    table.Add(
        TCommand::BlocksSubtractReference, [this] { SubtractReference(); },
        [this] { return HasReference(); });
}

bool TBlocksCommands::HasBlocks() const {
    const TBlockList* current = m_Context.Session.Boxes().Current();
    return current != nullptr && !current->empty();
}

bool TBlocksCommands::OnBlock() const {
    // Tested first because the size() below dereferences Current(), which may be null.
    if (!HasBlocks()) return false;
    const int index = m_Context.Block();
    return index >= 0 && index < static_cast<int>(m_Context.Session.Boxes().Current()->size());
}

bool TBlocksCommands::HasReference() const {
    return HasBlocks() && m_Context.Session.Reference().IsMarked();
}

QString TBlocksCommands::TakingPartCount() const {
    return QString::number(TakingPart(*m_Context.Session.Boxes().Current()).size());
}

void TBlocksCommands::AddResults(std::string_view mark, TBlockList results, const QString& status) {
    // The session takes the list over by move; the name it returns replaces the "%1" still
    // standing in status.
    const std::string name = m_Context.Session.AddResults(mark, std::move(results));
    m_Context.Status(false, status.arg(QString::fromStdString(name)));
}

void TBlocksCommands::Average(bool withDeviation) {
    // Counted while the source box is still current: AddResults switches to the new box, and a
    // later count would describe the results instead.
    const QString taking = TakingPartCount();
    AddResults(
        AverageBoxMark(withDeviation),
        AverageBlocks(*m_Context.Session.Boxes().Current(), withDeviation, m_Context.Progress()),
        taking + " blocks averaged in %1");
}

void TBlocksCommands::SubtractBaseline() {
    const TFrameSet& frames = m_Context.Session.Frames();
    // Frame 0 is the baseline, so an empty set stops here, before a box is added.
    if (frames.Count() == 0) throw EArithmeticError("The frame set has no baseline frame");
    const QString taking = TakingPartCount();
    AddResults(kBaselineBoxMark,
               SubtractBaselines(*m_Context.Session.Boxes().Current(), frames.Frame(0).Span,
                                 m_Context.Progress()),
               "Baseline subtracted from " + taking + " blocks in %1");
}

void TBlocksCommands::SetReference() {
    const int index = m_Context.Block();
    TSession& session = m_Context.Session;
    // When the session refuses the mark, the status line keeps its text.
    if (!session.MarkReference(index)) return;
    const TBoxSet& boxes = session.Boxes();
    // Blocks are indexed from 0 but shown from 1: index 0 reads "block 1".
    m_Context.Status(false, QString("Reference: block %1 of %2")
                                .arg(index + 1)
                                .arg(QString::fromStdString(boxes.ShownName(boxes.ItemIndex()))));
}

void TBlocksCommands::SubtractReference() {
    const TReferenceBlock& reference = m_Context.Session.Reference();
    const std::int64_t position = reference.Position();
    const QString taking = TakingPartCount();
    AddResults(kReferenceBoxMark,
               SubtractReferenceFrom(*m_Context.Session.Boxes().Current(), reference.Block(),
                                     position, m_Context.Progress()),
               "Reference " + QString::number(position) + " subtracted from " + taking +
                   " blocks in %1");
}
