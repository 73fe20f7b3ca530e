// TFramesPass: the frames export written while a file is read.
#include "core/export/TFramesPass.h"

#include "core/export/ExportPreparation.h"
#include "core/export/FramesExport.h"
#include "core/export/TCellWriter.h"
#include "core/measure/TBlockMeasure.h"

#include <algorithm>

struct TFramesPass::TCells {
    TCells(std::ostream& out, const TTextFormat& format) : Writer(out, format) {}
    TCellWriter Writer;
};

TFramesPass::TFramesPass(std::ostream& out, const TFrameSet& frames, const TExportOptions& options,
                         double x, const TTextFormat& format, std::vector<std::int64_t> selected,
                         const std::optional<TFramesPassPart>& part)
    : m_Frames(frames), m_Options(options), m_Factor(FrameFactor(x)),
      m_Enabled(EnabledFrames(frames)) {
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    if (!selected.empty()) {
        m_LastSelected = *std::max_element(selected.begin(), selected.end());
        m_Selected.assign(static_cast<std::size_t>(std::max<std::int64_t>(m_LastSelected, 0)) + 1,
                          false);
        // A position outside the box is reported by Finish, once the box's size is known.
        for (const std::int64_t k : selected)
            if (k >= 1) m_Selected[static_cast<std::size_t>(k)] = true;
    }
    m_Positions = std::move(selected);
    m_Values.resize(m_Enabled.size());
    m_Cells = std::make_unique<TCells>(out, format);

    if (part) {
        m_HaveReference = true;
        m_ReferenceCount = part->ReferenceCount;
        m_ReferenceDuration = part->ReferenceDuration;
        if (!part->Heading) return;
    }
    // The heading line depends on the options alone, so it can go first.
    WriteFramesHeading(m_Cells->Writer, m_Frames, m_Enabled, m_Options);
}

TFramesPass::~TFramesPass() = default;

bool TFramesPass::IsExported(std::int64_t position) const {
    if (m_Selected.empty()) return true;
    return position <= m_LastSelected && m_Selected[static_cast<std::size_t>(position)];
}

void TFramesPass::Add(std::int64_t index, const TBlock& block) {
    const std::int64_t position = index + 1;
    if (!IsExported(position)) return;
    // Errors wait until the end of the box, so that a size fault anywhere wins over a measurement
    // fault, as in the prepared export that checks every size before it measures.
    if (m_SizeError) return;
    if (!m_HaveReference) {
        m_HaveReference = true;
        m_ReferenceCount = block.Count();
        m_ReferenceDuration = block.Duration;
    } else if (block.Count() != m_ReferenceCount || block.Duration != m_ReferenceDuration) {
        m_SizeError = std::make_exception_ptr(
            EExportError(OrdinalText(position) + " block have a different Size from others"));
        return;
    }
    ++m_Exported;
    if (m_MeasureError) return;
    try {
        MeasureFramesInto(block, position, m_Frames, m_Enabled, m_Options, m_Factor,
                          m_Values.data());
    } catch (...) {
        m_MeasureError = std::current_exception();
        return;
    }
    WriteFramesLine(m_Cells->Writer, BlockTimeColumn(m_Options.ExportBlockTime), position,
                    block.Time, m_Values.data(), m_Values.size());
}

std::string TFramesPass::Finish(std::int64_t count, std::string_view fileName) {
    // The first position outside the box in the order given, as SelectPositions names it.
    for (const std::int64_t k : m_Positions)
        if (k < 1 || k > count)
            throw ESelectionError("Position " + std::to_string(k) + " is outside the box (" +
                                  std::to_string(count) + " blocks)");
    if (count == 0) {
        // The prepared export's own error for an empty box.
        TExpoList unused;
        PrepareExport(TBlockList{}, unused);
    }
    if (m_SizeError) std::rethrow_exception(m_SizeError);
    if (m_MeasureError) std::rethrow_exception(m_MeasureError);
    m_Cells->Writer.Flush();
    return ResultText(m_Enabled.size(), m_Exported, fileName);
}

void TFramesPass::Flush() {
    m_Cells->Writer.Flush();
}

std::string TFramesPass::ResultText(std::size_t frames, std::int64_t blocks,
                                    std::string_view fileName) {
    return FramesResultText(frames, blocks, fileName);
}
