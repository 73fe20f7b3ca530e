// Blocks to text file.
#include "core/export/BlocksExport.h"

#include "core/base/Errors.h"
#include "core/base/TAtomicFile.h"
#include "core/export/ExportPreparation.h"
#include "core/export/TCellWriter.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <vector>

namespace {

[[noreturn]] void BlockFault(const TExpoBlock& block, const std::exception& error) {
    throw EExportError("block " + std::to_string(block.NumberInBox) + ": " + error.what());
}

} // namespace

TViewValues::TViewValues(const TExpoBlock& block, const TViewSettings& settings)
    : m_View(settings.View), m_Scale(block.Scale), m_Offset(block.Offset) {
    try {
        if (m_View == dvReal) return;
        m_Base = block.Mean(settings.BaseFrame);
        if (m_View == dvNorP) {
            m_Denominator = block.MaxValue(settings.NormFrame) - m_Base;
            if (m_Denominator == 0.0) throw EDivisionByZero();
        } else if (m_View == dvNorN) {
            m_Denominator = m_Base - block.MinValue(settings.NormFrame);
            if (m_Denominator == 0.0) throw EDivisionByZero();
        }
    } catch (const std::exception& error) {
        BlockFault(block, error);
    }
}

double TViewValues::operator()(std::int16_t sample) const {
    switch (m_View) {
    case dvReal:
        return sample / 4096.0 * m_Scale + m_Offset;
    case dvLine:
        return (sample - m_Base) / 4096.0 * m_Scale;
    default:
        return std::clamp((sample - m_Base) / m_Denominator, -2.0, 2.0);
    }
}

std::string ResultFileName(const std::filesystem::path& file) {
    return file.filename().string();
}

std::string ExportBlocks(std::ostream& out, std::string_view fileName,
                         const TViewSettings& settings, const TExpoList& list,
                         const TExportOptions& options, const TTextFormat& format,
                         const TExportMeter& meter) {
    if (list.empty()) throw EExportError("There are no blocks to export");
    const TExpoBlock& first = list.front();
    const int n = first.Count();
    TMeterRun run(meter, "EXPORTING", static_cast<std::int64_t>(n) + 1);

    for (const TExpoBlock& block : list)
        if (block.Count() != n || block.Duration != first.Duration)
            throw EExportError(OrdinalText(block.NumberInBox) +
                               " block have a different Size from others");
    std::vector<TViewValues> views;
    views.reserve(list.size());
    for (const TExpoBlock& block : list) views.emplace_back(block, settings);

    const bool rowNumbers = options.ExportRowTitle == 0;
    TCellWriter cells(out, format);
    cells.TextCell(rowNumbers ? "NN" : "ms");
    for (const TExpoBlock& block : list) {
        switch (options.ExportBlockTitle) {
        case 1:
            cells.IntegerCell(block.NumberInBox);
            break;
        case 2:
            cells.Raw(std::string_view(block.Comment).substr(0, 9));
            break;
        default:
            cells.TextCell(FormatTimeOfDay(block.Time, format.TimePattern.c_str()));
            break;
        }
    }
    cells.EndLine();
    run.Step();

    for (int j = 0; j < n; ++j) {
        if (rowNumbers)
            cells.IntegerCell(j);
        else
            cells.RealCell(Divide(j + 1, n) * first.Duration);
        for (std::size_t b = 0; b < list.size(); ++b) cells.RealCell(views[b](list[b].Items()[j]));
        cells.EndLine();
        run.Step();
    }
    cells.Flush();
    return std::to_string(list.size()) + " blocks exported in " + std::string(fileName) + " file";
}

std::string ExportBlocks(const std::filesystem::path& file, const TViewSettings& settings,
                         const TExpoList& list, const TExportOptions& options,
                         const TTextFormat& format, const TExportMeter& meter) {
    TAtomicFile target(file);
    std::string result;
    try {
        result = ExportBlocks(target.Stream(), ResultFileName(file), settings, list, options,
                              format, meter);
    } catch (const EInOutError&) {
        // The cells know only their stream; the user needs the file's name and the system's
        // reason (a full disk).
        throw EInOutError(target.WriteErrorText());
    }
    target.Commit();
    return result;
}

std::string ExportBlocksLong(const std::filesystem::path&, const TViewSettings&, const TExpoList&) {
    return "Not Work";
}
