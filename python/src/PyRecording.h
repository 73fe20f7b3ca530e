// The recordings of the Python module: a file read into its boxes of blocks, as the program reads
// it, kept alive by whatever Python object still refers to it.
#pragma once

#include "core/boxes/TBox.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One box of a recording: its blocks are shared with every Block object handed out of it, so that
// a block's samples outlive the Recording object they came from.
struct TPyBox {
    std::string Name;
    std::optional<std::string> Channel; // none for a file that names no channel
    std::optional<std::string> Unit;
    double RateHz = 0.0;
    std::shared_ptr<const TBlockList> Blocks;
    double RecordingStart = 0.0; // the recording's Start, for the blocks' start_s
};

struct TPyRecording {
    std::string Path;
    std::string Format;
    std::string Version;
    std::string Mode;
    double Start = 0.0; // days since 30 December 1899, local; NaN without a date
    std::vector<TPyBox> Boxes;
};

// Reads path into its boxes with the program's readers (gap-free recordings cut into segmentMs
// blocks, 0 for one block). A file that is not whole is read only when repair is set (its whole
// blocks). Throws EInOutError when the file cannot be opened and EDataFileError (naming the file)
// when it is not usable; runs without needing the Python interpreter.
TPyRecording ReadRecording(const std::string& path, double segmentMs, bool repair);

// The seconds of a block's start from the recording's start, to the microsecond as info --json
// gives them: the block's StartMs where the reader tells it, else its Time against the file's
// Start; NaN where neither is known.
double BlockStartSeconds(const TBlock& block, double recordingStart);
