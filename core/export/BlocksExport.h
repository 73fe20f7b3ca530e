// Blocks to text file: the samples of the exported blocks as a table, one column per block.
#pragma once

#include "core/export/TExpoBlock.h"
#include "core/export/TExportMeter.h"
#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/export/TViewSettings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

// The value of one sample s of block in a view, as the blocks export writes and the overlay plot
// draws it: s / 4096 * Scale (dvReal), (s - B) / 4096 * Scale (dvLine, B the mean of BaseFrame),
// (s - B) / (MaxValue(NormFrame) - B) (dvNorP) or (s - B) / (B - MinValue(NormFrame)) (dvNorN),
// the two normalised views limited to -2 .. 2. The per-block terms are measured once.
class TViewValues {
public:
    // Throws EExportError naming the block's position when a measurement fails, among them a
    // normalised view whose denominator is zero ("block 3: Floating point division by zero").
    TViewValues(const TExpoBlock& block, const TViewSettings& settings)
        : TViewValues(block, block.NumberInBox, settings) {}
    TViewValues(const TBlock& block, std::int64_t numberInBox, const TViewSettings& settings);
    double operator()(std::int16_t sample) const {
        switch (m_View) {
        case dvReal:
            return sample / 4096.0 * m_Scale + m_Offset;
        case dvLine:
            return (sample - m_Base) / 4096.0 * m_Scale;
        default:
            return std::clamp((sample - m_Base) / m_Denominator, -2.0, 2.0);
        }
    }

    // The values of count samples into values, the view chosen once for all of them.
    void Transform(const std::int16_t* samples, int count, double* values) const {
        switch (m_View) {
        case dvReal:
            for (int i = 0; i < count; ++i) values[i] = samples[i] / 4096.0 * m_Scale + m_Offset;
            break;
        case dvLine:
            for (int i = 0; i < count; ++i) values[i] = (samples[i] - m_Base) / 4096.0 * m_Scale;
            break;
        default:
            for (int i = 0; i < count; ++i)
                values[i] = std::clamp((samples[i] - m_Base) / m_Denominator, -2.0, 2.0);
            break;
        }
    }

private:
    TViewType m_View;
    double m_Base = 0.0;
    double m_Scale = 0.0;
    double m_Offset = 0.0;
    double m_Denominator = 1.0;
};

// Writes the table to out: a title line (the row heading "NN" or "ms", then per block its time of
// day, its NumberInBox, or the first 9 characters of its comment written without padding, as
// options.ExportBlockTitle says), then one line per sample j: j (Row Title "Number") or
// (j + 1) / N * Duration (Row Title "Time"), then one real cell per block. An option value beyond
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
