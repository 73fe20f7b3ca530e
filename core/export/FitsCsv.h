// The fits table in CSV form: a row per block and enabled measurement frame with the decay fit of
// the frame's window, as tervako-batch fit and Export > Fits -> CSV write it.
#pragma once

#include "core/export/CsvTables.h"
#include "core/frames/FrameSetFit.h"
#include "core/frames/TFrameSet.h"
#include "core/measure/TMeasureOptions.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The suffix of the table's proposed file name: "SW_01-t.csv".
inline constexpr const char* kFitsExportSuffix = "-t";

// "file,channel,unit,block,frame,model,t0_ms,A1,tau1_ms,A2,tau2_ms,C,tau_w_ms,sse,r2,iterations,
// status" and the line end.
std::string FitsCsvHeader();

// Appends the rows of block, one per enabled measurement frame (enabled = EnabledFrames(frames)),
// each fitted with model: its source, the frame's index, "mono" or "bi", the fit's numbers in
// full precision (an empty cell for one that is NaN: A2 and tau2_ms of a single decay, every value
// of a fit that is not ok; t0_ms too when the frame's window runs backwards), its iterations and
// its status. Throws EExportError "block <position>: <reason>" when the block cannot be fitted.
void AppendFitsCsvRows(std::string& text, const TCsvSource& source, const TBlock& block,
                       const TFrameSet& frames, const std::vector<int>& enabled,
                       const TMeasureOptions& options, TDecayModel model);

// "<fits> fits from <blocks> blocks exported in <fileName> file".
std::string FitsResultText(std::int64_t fits, std::int64_t blocks, std::string_view fileName);

// The table of one box as Export > Fits -> CSV writes it, with the rows tervako-batch fit writes
// for a file: the selected blocks of box (all of them when none is selected) at their 1-based
// positions, written through a temporary file. sourceName fills the file column, valueTitle the
// unit of blocks without a channel. Throws EExportError for an empty box, a frame set without a
// baseline frame and a block that cannot be fitted (naming it), EInOutError when the file cannot
// be written; the file is then as it was.
std::string ExportFitsCsv(const std::filesystem::path& file, std::string_view sourceName,
                          const TBlockList& box, const TFrameSet& frames,
                          const TMeasureOptions& options, TDecayModel model,
                          std::string_view valueTitle);
