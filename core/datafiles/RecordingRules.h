// Rules shared by the readers of recordings: dates, names from the file's bytes, the counts that
// stand for samples stored as reals, the segments of a continuous recording, descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The local date and time year-month-day plus msOfDay milliseconds as days since 30 December
// 1899; NaN when the date is not a real one (month 13, 30 February, a year before 1900 or after
// 2200) or msOfDay lies outside 0 .. 86,400,000 (end excluded).
double RecordingDateTime(int year, int month, int day, double msOfDay);

// Text bytes of a file (Windows-1252, as the recorders write them; a NUL ends the text) as
// UTF-8, without the blanks around it: "pA      " is "pA", 0xB5 'A' is "µA".
std::string TextFromFile(std::string_view bytes);

// The step in physical units of one count for reals whose largest magnitude is maxAbs: 32767
// counts span it. A channel of zeros gets 1.
double FloatStep(double maxAbs);
// The count nearest to value / step, within -32767 .. 32767 for |value| <= the maxAbs of the step.
std::int16_t FloatCount(double value, double step);

// Frames per block when a continuous recording of frames samples, intervalMs apart, is cut into
// blocks of segmentMs: nearest(segmentMs / intervalMs), at least 2 (a block of one sample has no
// duration to measure or draw), at most frames; all frames when segmentMs is 0 (or not a positive
// number).
std::int64_t SegmentFrames(std::int64_t frames, double intervalMs, double segmentMs);

// steps sample intervals in ms, rounded to the nanosecond: the product of a count and a binary
// approximation of 0.1 ms would otherwise show its last bit (9999 x 0.1 = 999.9000000000001).
double SpanMs(std::int64_t steps, double intervalMs);

// One block of a continuous recording cut into blocks of each frames.
struct TSegment {
    std::int64_t First = 0;  // the first frame
    std::int64_t Frames = 0; // frames in the block
};
// The blocks of a recording of frames samples cut into blocks of each frames (SegmentFrames): the
// last one shorter, except that a last piece of a single sample joins the block before it.
std::int64_t SegmentCount(std::int64_t frames, std::int64_t each);
TSegment SegmentOf(std::int64_t frames, std::int64_t each, std::int64_t index);

// "ABF 2.6, 2 channels, 50 sweeps": the open dialog's line for a recording.
std::string RecordingDescription(const std::string& format, const std::string& version,
                                 std::int64_t channels, std::int64_t sweeps);
