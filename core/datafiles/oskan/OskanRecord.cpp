// The Oskan record: encoding and decoding.
#include "core/datafiles/oskan/OskanRecord.h"

#include "core/base/Errors.h"
#include "core/model/TimeOfDay.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace {

// Builds the value byte by byte from the lowest address up, so the result depends neither on the
// machine's byte order nor on the alignment of p. The bytes 9C FF give 0xFF9C, which as
// std::int16_t is -100.
template <typename T> T ReadLittle(const std::uint8_t* p) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(p[i])
                                                      << (8 * i));
    return static_cast<T>(value);
}

// The counterpart of ReadLittle. The shifts work on the unsigned form, so a negative number goes
// out as its two's complement bytes: -2 as 16 bits becomes FE FF.
template <typename T> void WriteLittle(std::uint8_t* p, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// A lengthByte of 0 or more replaces only the stored length; the characters copied are still those
// of text, cut to chars. Nothing is padded, so the rest of the field keeps what the caller put
// there.
void WriteText(std::uint8_t* field, int chars, const std::string& text, int lengthByte) {
    const int n = std::min<int>(chars, static_cast<int>(text.size()));
    field[0] = static_cast<std::uint8_t>(lengthByte >= 0 ? lengthByte : n);
    std::memcpy(field + 1, text.data(), n);
}

// A length-prefixed text; a length byte larger than the field yields the whole field.
std::string_view ReadText(const std::uint8_t* field, int chars) {
    const int n = std::min<int>(field[0], chars);
    // The view points into the record itself, so it must be used up while the record's bytes are
    // still there; DecodeFields parses or copies it at once.
    return {reinterpret_cast<const char*>(field + 1), static_cast<std::size_t>(n)};
}

} // namespace

// Dividing by 100.0 keeps the whole calculation in floating point. With A = 5 and G = 100: 5 /
// 100.0 * 20 is 1, divided by 100 is 0.01, times 1000 is 10.
double OskanScale(std::int16_t a, std::int16_t g) {
    return Divide(a / 100.0 * 20, g) * 1000;
}

namespace {

// A text field as the recorder writes it: a length within the field, no control character.
bool IsWrittenText(const unsigned char* field, int chars) {
    // Checked before the loop, which relies on the length to stay inside the field. A length of 0
    // passes as an empty text, and bytes from 0x80 up are accepted as characters.
    if (field[0] > chars) return false;
    for (int i = 1; i <= field[0]; ++i)
        if (field[i] < 0x20 || field[i] == 0x7F) return false;
    return true;
}

} // namespace

bool IsOskanHead(std::span<const unsigned char> head) {
    // The comment field ends at 1061 + 1 + 20 = 1082, the very end of the record, so a shorter
    // span could not be examined without reading past it.
    if (head.size() < static_cast<std::size_t>(kRecordSize)) return false;
    const unsigned char* record = head.data();
    return IsWrittenText(record + kOffsetTime, kTimeChars) &&
           IsWrittenText(record + kOffsetComment, kCommentChars);
}

void EncodeOskanRecord(const TOskanRecord& record, std::uint8_t* out) {
    // Has to come first: the fields leave gaps between them, and WriteText leaves the tail of a
    // short text untouched.
    std::memset(out, 0, kRecordSize);
    for (int i = 0; i < kRecordSamples; ++i)
        WriteLittle<std::int16_t>(out + kOffsetSamples + 2 * i, record.Samples[i]);
    WriteLittle<std::int32_t>(out + kOffsetDuration2, record.Duration2);
    WriteLittle<std::int16_t>(out + kOffsetScaleG, record.G);
    WriteLittle<std::int16_t>(out + kOffsetScaleA, record.A);
    WriteText(out + kOffsetTime, kTimeChars, record.TimeText, record.TimeLengthByte);
    WriteText(out + kOffsetComment, kCommentChars, record.Comment, record.CommentLengthByte);
}

namespace {

// Every field but the samples, in the order the program fills them.
void DecodeFields(const std::uint8_t* record, TBlock& block, char timeSeparator) {
    // The scale comes last because it is the step that throws when G is 0; by then the block
    // already has its new time, comment and duration.
    block.Time =
        ParseTimeOfDay(ReadText(record + kOffsetTime, kTimeChars), timeSeparator).value_or(1.0);
    block.Comment.assign(ReadText(record + kOffsetComment, kCommentChars));
    // Halved as a signed 32-bit number, then cut to its low 16 bits: 200 gives 100 ms, 201 also
    // gives 100, and 131072 gives 0.
    block.Duration =
        static_cast<std::uint16_t>(ReadLittle<std::int32_t>(record + kOffsetDuration2) / 2);
    block.Scale = OskanScale(ReadLittle<std::int16_t>(record + kOffsetScaleA),
                             ReadLittle<std::int16_t>(record + kOffsetScaleG));
}

} // namespace

void DecodeOskanWords(const std::int16_t* words, TBlock& block, char timeSeparator,
                      TSampleDealer* dealer) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(words);
    // On a big-endian machine the words hold the file's bytes in the wrong order for their values,
    // so the samples have to be put together byte by byte by DecodeOskanRecord.
    if constexpr (std::endian::native != std::endian::little) {
        DecodeOskanRecord(record, block, timeSeparator, dealer);
        return;
    }
    // Runs before any sample is stored, so a record whose scale cannot be computed throws without
    // taking room from the dealer or changing the block's samples.
    DecodeFields(record, block, timeSeparator);
    // The copies below start at words itself, which is right only while the samples open the
    // record.
    static_assert(kOffsetSamples == 0);
    if (dealer)
        std::memcpy(dealer->Deal(block, kRecordSamples), words,
                    sizeof(std::int16_t) * kRecordSamples);
    else
        block.AssignValues(std::span<const std::int16_t>(words, kRecordSamples));
    // The selection is not part of the record; without the reset, a block used again would carry
    // over the mark of its previous use.
    block.Selected = false;
}

void DecodeOskanRecord(const std::uint8_t* record, TBlock& block, char timeSeparator,
                       TSampleDealer* dealer) {
    DecodeFields(record, block, timeSeparator);
    std::int16_t buffer[kRecordSamples];
    // With a dealer the samples are written straight to their final place; without one they go
    // through the stack buffer and are appended at the end.
    std::int16_t* samples = dealer ? dealer->Deal(block, kRecordSamples) : buffer;
    if constexpr (std::endian::native == std::endian::little) {
        // The size is that of the array, 501 x 2 = 1002 bytes, whichever target samples points to;
        // sizeof samples would be the size of a pointer.
        std::memcpy(samples, record + kOffsetSamples, sizeof buffer);
    } else {
        for (int i = 0; i < kRecordSamples; ++i)
            samples[i] = ReadLittle<std::int16_t>(record + kOffsetSamples + 2 * i);
    }
    if (!dealer) block.AddValues(std::span<const std::int16_t>(buffer, kRecordSamples));
    block.Selected = false;
}
