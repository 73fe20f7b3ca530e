// The Oskan record: 1082 bytes per sweep, no header, little-endian numbers.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TSampleDealer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

constexpr int kRecordSize = 1082;
constexpr int kRecordSamples = 501;

// Byte offsets inside a record.
constexpr int kOffsetSamples = 0;      // 501 x signed 16-bit
constexpr int kOffsetDuration2 = 1002; // signed 32-bit: twice the duration in ms
constexpr int kOffsetScaleG = 1032;    // signed 16-bit divisor of the scale
constexpr int kOffsetScaleA = 1034;    // signed 16-bit dividend of the scale
constexpr int kOffsetTime = 1052;      // length byte + 8 characters
constexpr int kOffsetComment = 1061;   // length byte + 20 characters
constexpr int kTimeChars = 8;
constexpr int kCommentChars = 20;

// The fields of one record as they stand in the file, for writing recordings and fixtures.
struct TOskanRecord {
    std::array<std::int16_t, kRecordSamples> Samples{};
    std::int32_t Duration2 = 200;
    std::int16_t G = 100;
    std::int16_t A = 5;
    std::string TimeText = "12:00:00";
    std::string Comment;
    // Length bytes to write instead of the texts' own lengths (to build damaged records); -1 keeps
    // the real length.
    int TimeLengthByte = -1;
    int CommentLengthByte = -1;
};

// Writes record into out (kRecordSize bytes); texts longer than their fields are cut. Unread
// bytes are zero.
void EncodeOskanRecord(const TOskanRecord& record, std::uint8_t* out);

// Fills block from the record's bytes: its samples are appended to those it holds, or with a
// dealer take the place of them in the dealer's slab. Throws EDivisionByZero when G is 0; the
// time text that is not a time of day gives Time 1.0.
void DecodeOskanRecord(const std::uint8_t* record, TBlock& block, char timeSeparator = ':',
                       TSampleDealer* dealer = nullptr);

// The same for a record read into 16-bit words (kRecordSize / 2 of them, the file's bytes as they
// stand), as the reader reads whole records: the samples are copied once, into the block's own
// storage when it already has room for them, or with a dealer into the dealer's slab (they then
// take the place of those the block held).
void DecodeOskanWords(const std::int16_t* words, TBlock& block, char timeSeparator = ':',
                      TSampleDealer* dealer = nullptr);

// Scale of a record: A / 100 * 20 / G * 1000, in this order.
double OskanScale(std::int16_t a, std::int16_t g);

// Whether bytes, the beginning of a file, start with a record as the recorder writes it: its time
// and its comment within their fields (length bytes of at most 8 and 20) and without a control
// character. Oskan files carry no signature; this is what tells one from a text, an empty or a
// random file. Bytes shorter than a record are no record. A record of the format whose fields are
// damaged otherwise (a scale divisor of 0) is the reader's to report, naming the record.
bool IsOskanHead(std::span<const unsigned char> head);
