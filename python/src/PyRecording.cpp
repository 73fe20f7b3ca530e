// ReadRecording: a file read into boxes for the Python module.
#include "PyRecording.h"

#include "core/base/Errors.h"
#include "core/datafiles/ReaderFor.h"
#include "core/datafiles/TFileReader.h"

#include <cmath>

TPyRecording ReadRecording(const std::string& path, double segmentMs, bool repair) {
    TReadOptions options;
    options.SegmentMs = segmentMs;
    // One reader for the whole file, so that its header is read once.
    const auto reader = ReaderFor(path, options);
    const TRecordingSummary summary = reader->Summary(path);
    if (!repair) {
        const TFileSurvey survey = reader->Survey(path);
        if (!survey.Fault.empty())
            throw EDataFileError(path, survey.Fault + " (open it with repair=True to read its " +
                                           std::to_string(survey.Blocks) + " whole blocks)");
    }
    TBlockList blocks;
    reader->ReadBlocks(path, blocks);
    std::vector<TBox> boxes = BoxesOfBlocks(path, blocks);

    TPyRecording recording;
    recording.Path = path;
    recording.Format = summary.Format;
    recording.Version = summary.Version;
    recording.Mode = summary.Mode;
    recording.Start = summary.Start;
    for (TBox& box : boxes) {
        TPyBox py;
        py.Name = box.Name;
        if (!box.List.empty() && box.List.front()->Channel) {
            const TChannelInfo& channel = *box.List.front()->Channel;
            py.Channel = channel.Name;
            py.Unit = channel.Unit;
            py.RateHz = channel.RateHz;
        } else if (!box.List.empty()) {
            // Oskan blocks: their samples spread evenly over their duration.
            const TBlock& first = *box.List.front();
            if (first.Count() > 1 && first.Duration > 0)
                py.RateHz = (first.Count() - 1) * 1000.0 / first.Duration;
        }
        py.Blocks = std::make_shared<const TBlockList>(std::move(box.List));
        py.RecordingStart = summary.Start;
        recording.Boxes.push_back(std::move(py));
    }
    return recording;
}

double BlockStartSeconds(const TBlock& block, double recordingStart) {
    // Where the reader tells the sweep's place in the recording, also without a date, as
    // tervako-batch info --json gives it; else from the times of day.
    if (std::isfinite(block.StartMs)) return std::round(block.StartMs * 1000.0) / 1e6;
    if (std::isnan(block.Time) || std::isnan(recordingStart)) return std::nan("");
    return std::round((block.Time - recordingStart) * 86400.0 * 1e6) / 1e6;
}
