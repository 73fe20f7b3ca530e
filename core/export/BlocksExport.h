// Blocks to text file: the samples of the exported blocks as a table, one column per block.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/export/TViewSettings.h"
#include "core/export/TViewValues.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

// Writes the table to out: a title line (the row heading "NN" or "ms", then per block its time of
// day, its NumberInBox, or the first 9 characters of its comment written without padding, as
// options.ExportBlockTitle says), then one line per sample j: j (Row Title "Number") or its time
// (Row Title "Time": j x the sample interval for a recording that has one, (j + 1) / N * Duration
// for Oskan blocks; TBlocksTableShape), then one real cell per block. An option value beyond
// its choices takes the option's default (Time). Returns "<blocks> blocks exported in <fileName>
// file"; fileName is the name shown there (the file name without its folder). The meter runs
// with "EXPORTING" and N + 1 steps. Every measurement is made before the first byte is written,
// so a failing block leaves out untouched. Throws EExportError for an empty list. threads: how
// many format the table while this thread writes it (0: one per core); the meter is called on
// this thread only.
std::string ExportBlocks(std::ostream& out, std::string_view fileName,
                         const TViewSettings& settings, const TExpoList& list,
                         const TExportOptions& options, const TTextFormat& format = {},
                         const TExportMeter& meter = {}, unsigned threads = 0);

// The same, written to a path through a temporary file renamed over it when complete: after any
// error (including an exception from the meter) the target is as it was and no temporary file is
// left. The result names the path's file name.
std::string ExportBlocks(const std::filesystem::path& file, const TViewSettings& settings,
                         const TExpoList& list, const TExportOptions& options,
                         const TTextFormat& format = {}, const TExportMeter& meter = {},
                         unsigned threads = 0);

// The "Long Entry" layout: writes nothing and returns "Not Work".
std::string ExportBlocksLong(const std::filesystem::path& file, const TViewSettings& settings,
                             const TExpoList& list);

// The file name without its folder, as result texts show it.
std::string ResultFileName(const std::filesystem::path& file);
