// TFrameSet: the frames (baseline, normalisation and measurement windows), their type names and
// the frames file that keeps them between runs.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One frame: a time window and the kind of measurement taken in it.
struct TFrame {
    TFrameSpan Span;       // ms from the first sample, both ends included
    bool Enabled = true;   // the exports skip measurement frames that are off
    std::uint8_t Kind = 0; // index into FrameTypes
    bool operator==(const TFrame&) const = default;
};

// The frame set: frame 0 is the baseline window, frame 1 the normalisation window, frames 2
// onward the measurement frames. The editor window and the painter hand-over live in the gui; this
// class holds the set itself.
class TFrameSet {
public:
    static constexpr const char* kEmptyFrameTypesText = "FrameTypes.Count must be more then 0";
    static constexpr const char* kInitialFrameType = "*Kind of frame*";
    // A frames file holds 14 bytes per frame; more frames than this is not a frames file.
    static constexpr std::int64_t kMaxFileFrames = 1000000;

    // Four frames (1, 10), (11, 20), (21, 30), (31, 40) ms, enabled, Kind 0, and the single type
    // name "*Kind of frame*".
    TFrameSet();

    int Count() const { return static_cast<int>(m_Frames.size()); }
    // Removes frames from the end or appends them with AddFrame. While a painter is attached a
    // count below 2 is ignored, so that frames 0 and 1 always exist for it.
    void SetCount(int count);
    // Appends frame k (k = the old count): (10k + 1, 10k + 10) ms, Kind k mod the number of type
    // names, enabled.
    void AddFrame();

    // Whether a block painter takes frames 0 and 1; attaching raises the count to 2 first.
    bool PainterAttached() const { return m_PainterAttached; }
    void SetPainterAttached(bool attached);

    const std::vector<std::string>& FrameTypes() const { return m_FrameTypes; }
    // Copies the names. An empty list is refused: the old names stay and the result is false;
    // the caller shows kEmptyFrameTypesText.
    bool SetFrameTypes(const std::vector<std::string>& names);
    // The name of a kind, or an empty text for a kind beyond the list.
    std::string TypeName(int kind) const;

    const std::vector<TFrame>& Frames() const { return m_Frames; }
    TFrame& Frame(int index) { return m_Frames.at(static_cast<std::size_t>(index)); }
    const TFrame& Frame(int index) const { return m_Frames.at(static_cast<std::size_t>(index)); }
    // Replaces all frames (the editor's backup and restore); the painter's minimum of 2 holds.
    void SetFrames(std::vector<TFrame> frames);

    // The time range of the editor's axis in ms: the largest Duration of blocks (100 when blocks
    // is absent or empty), then for each frame in order, when its Finish passes it, Finish + 3.
    double MaxTime(const TBlockList* blocks) const;

    // Reads a frames file: nothing happens when it does not exist; otherwise Count becomes the
    // larger of 2 and size / 14 (the remainder ignored) and frame i takes record i, its Kind
    // limited to the last type name, Enabled on for any non-zero byte. Frames without a record
    // keep their values. Throws EInOutError naming the file when it cannot be read (the set is
    // then as it was), is no regular file (a FIFO or a device is refused without waiting) or
    // holds more than kMaxFileFrames records.
    void LoadFrames(const std::filesystem::path& fileName);
    // Writes one 14-byte record per frame (Enabled as 1 or 0) through a temporary file renamed
    // over the target: an error leaves the old file as it was. Throws EInOutError naming it.
    void SaveFrames(const std::filesystem::path& fileName) const;

private:
    std::vector<TFrame> m_Frames;
    std::vector<std::string> m_FrameTypes;
    bool m_PainterAttached = false;
};

// The type names the program uses: the names of the measurement kinds' table in Kind order
// ("Mean", "Maximum", "Minimum", "MinInMax", "MinLatency", "Peak", ... "Onset").
const std::vector<std::string>& ProgramFrameTypes();
// The frame set the program starts with before a frames file is read: painter attached, five
// frames (1, 10) .. (41, 50) ms, all enabled and of Kind 0 ("Mean"), the program's type names.
TFrameSet DefaultFrameSet();
