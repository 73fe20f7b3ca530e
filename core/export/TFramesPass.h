// TFramesPass: the frames export written block by block while a file is read, for recordings too
// large to keep in memory; the bytes and errors are those of ExportFrames on the prepared list.
#pragma once

#include "core/export/TExportOptions.h"
#include "core/export/TTextFormat.h"
#include "core/frames/TFrameSet.h"
#include "core/model/TBlock.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A pass over one part of a box, when the parts are read apart (in parallel) and their texts
// joined in order: whether this part writes the heading line, and the size of the first exported
// block of the whole box, against which every block is checked.
struct TFramesPassPart {
    bool Heading = true;
    int ReferenceCount = 0;
    double ReferenceDuration = 0;
};

class TFramesPass {
public:
    // selected: 1-based positions of the exported blocks (any order, repeats allowed); empty
    // exports every block, as with no selection in the box. Throws as ExportFrames does for an x
    // that is not usable (FrameFactor), before anything is written.
    TFramesPass(std::ostream& out, const TFrameSet& frames, const TExportOptions& options, double x,
                const TTextFormat& format, std::vector<std::int64_t> selected,
                const std::optional<TFramesPassPart>& part = std::nullopt);
    ~TFramesPass();
    TFramesPass(const TFramesPass&) = delete;
    TFramesPass& operator=(const TFramesPass&) = delete;

    // The block at 0-based box index, in box order. Blocks that are not selected are skipped. The
    // block is not kept, so the caller may reuse it.
    void Add(std::int64_t index, const TBlock& block);

    // Ends the pass after the last block of a box of count blocks and returns the result text,
    // "<frames> frames from <blocks> blocks exported in <fileName> file". Throws the error the
    // prepared export would have raised, in the same order of precedence: an empty box, then a
    // selected position outside the box, then the first block whose Duration or sample count
    // differs from the first exported one, then the first block whose measurement fails. What was
    // written to out is then incomplete; the caller discards it.
    std::string Finish(std::int64_t count, std::string_view fileName);

    // For a part: hands the text written so far to out, and tells the first faults met, each
    // empty when there was none: a block of another size, then a failing measurement. Exported()
    // counts the exported blocks up to the first size fault.
    void Flush();
    std::exception_ptr SizeError() const { return m_SizeError; }
    std::exception_ptr MeasureError() const { return m_MeasureError; }
    std::int64_t Exported() const { return m_Exported; }
    // The result text of a whole box.
    static std::string ResultText(std::size_t frames, std::int64_t blocks,
                                  std::string_view fileName);
    std::size_t EnabledCount() const { return m_Enabled.size(); }

private:
    struct TCells;

    bool IsExported(std::int64_t position) const;

    const TFrameSet& m_Frames;
    TExportOptions m_Options;
    double m_Factor;
    std::vector<int> m_Enabled;
    std::vector<bool> m_Selected;          // by 1-based position; empty: all blocks
    std::vector<std::int64_t> m_Positions; // as given, for the error of a position outside
    std::int64_t m_LastSelected = 0;
    std::unique_ptr<TCells> m_Cells;
    std::vector<double> m_Values;
    bool m_HaveReference = false;
    int m_ReferenceCount = 0;
    double m_ReferenceDuration = 0;
    std::int64_t m_Exported = 0;
    std::exception_ptr m_SizeError;
    std::exception_ptr m_MeasureError;
};
