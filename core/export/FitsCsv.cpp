// The fits table in CSV form.
#include "core/export/FitsCsv.h"

#include "core/base/Errors.h"
#include "core/export/BlocksExport.h"
#include "core/export/FramesExport.h"
#include "core/measure/TBlockMeasure.h"

#include <charconv>
#include <cmath>

// Fits a decay model to every enabled frame of the exported blocks and writes one CSV row per fit.
// ExportFitsCsv lists the frames once and gives WriteBoxCsvTable a callback, which adds a block's
// rows through AppendFitsCsvRows. The headings after model come from kDecayFitFields, while the
// values are written in an order fixed in the row code, so the two must change together. An error
// in one block ends the whole export before the table is committed.
std::string FitsCsvHeader() {
    std::string header = "file,channel,unit,block,frame,model";
    for (const std::string_view field : kDecayFitFields) {
        header += ',';
        header += field;
    }
    header += kCsvLineEnd;
    return header;
}

namespace {

void AppendNumberCell(std::string& text, double value) {
    text += ',';
    // A parameter that is NaN leaves its cell empty behind the comma, so the columns stay in
    // place.
    if (!std::isnan(value)) AppendCsvNumber(text, value);
}

void AppendInteger(std::string& text, std::int64_t value) {
    char digits[24];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace

void AppendFitsCsvRows(std::string& text, const TCsvSource& source, const TBlock& block,
                       const TFrameSet& frames, const std::vector<int>& enabled,
                       const TMeasureOptions& options, TDecayModel model) {
    // The rows of a block go in whole or not at all.
    const std::size_t before = text.size();
    try {
        // Built once per block from the span of frame 0, the baseline, and shared by the fits of
        // all its frames.
        const TBlockMeasure measure(block, frames.Frame(0).Span, options);
        for (const int k : enabled) {
            const TDecayFitResult fit = FitFrame(measure, frames.Frame(k).Span, model).Result;
            AppendCsvSource(text, source);
            text += ',';
            AppendInteger(text, k);
            text += ',';
            text += DecayModelName(model);
            // These nine values, then the iterations and the status, fill the columns that
            // kDecayFitFields names, in this order.
            for (const double value : {fit.T0Ms, fit.A1, fit.Tau1Ms, fit.A2, fit.Tau2Ms, fit.C,
                                       fit.TauWMs, fit.Sse, fit.R2})
                AppendNumberCell(text, value);
            text += ',';
            AppendInteger(text, fit.Iterations);
            text += ',';
            text += FitStatusName(fit.Status);
            text += kCsvLineEnd;
        }
    } catch (const std::exception& error) {
        // If the third frame fails, the rows of the first two are cut off again, while text that
        // was there before the call stays.
        text.resize(before);
        // The message gains the block's 1-based position, which the inner error need not know.
        throw EExportError("block " + std::to_string(source.Block) + ": " + error.what());
    }
}

std::string FitsResultText(std::int64_t fits, std::int64_t blocks, std::string_view fileName) {
    return std::to_string(fits) + " fits from " + std::to_string(blocks) + " blocks exported in " +
           std::string(fileName) + " file";
}

std::string ExportFitsCsv(const std::filesystem::path& file, std::string_view sourceName,
                          const TBlockList& box, const TFrameSet& frames,
                          const TMeasureOptions& options, TDecayModel model,
                          std::string_view valueTitle) {
    // AppendFitsCsvRows reads frame 0 for each block, so a set without frames must be refused
    // first.
    if (frames.Count() < 1) throw EExportError("The frame set has no baseline frame");
    const std::vector<int> enabled = EnabledFrames(frames);
    const std::int64_t blocks = WriteBoxCsvTable(
        file, FitsCsvHeader(), box,
        [&](std::int64_t position, const TBlock& block, std::string& text) {
            AppendFitsCsvRows(text, CsvSourceOf(sourceName, block, position, valueTitle), block,
                              frames, enabled, options, model);
        });
    // Each enabled frame gives one row per block or the export throws, so the product is the
    // number of rows: 4 blocks with 3 frames make 12 fits.
    return FitsResultText(blocks * static_cast<std::int64_t>(enabled.size()), blocks,
                          ResultFileName(file));
}
