// TCellWriter: the fixed-width cells and CR LF lines of the text exports, buffered for an ostream.
#pragma once

#include "core/export/TRealCells.h"
#include "core/export/TTextFormat.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

// Every cell is right-aligned in 10 characters, padded with blanks on the left; a longer text is
// written whole and joins the cell before it. Cells follow each other without a separator; lines
// end in CR LF. Numbers are formatted with std::to_chars into one reusable buffer, and the text
// goes to the stream in large pieces.
class TCellWriter {
public:
    static constexpr int kCellWidth = 10;

    TCellWriter(std::ostream& out, const TTextFormat& format);
    TCellWriter(const TCellWriter&) = delete;
    TCellWriter& operator=(const TCellWriter&) = delete;

    // The text's width is its UTF-8 characters.
    void TextCell(std::string_view text);
    void IntegerCell(std::int64_t value);
    // Fixed point with exactly 2 decimals and the format's separator, as TRealCells writes it.
    void RealCell(double value);
    // Text as it stands, without padding.
    void Raw(std::string_view text);
    void EndLine();
    // Hands the buffered text to the stream; throws EInOutError when the stream has failed.
    void Flush();

    // The cells written so far and not yet flushed (for tests and benchmarks of the formatting).
    std::string_view Pending() const { return m_Buffer; }
    void DiscardPending() { m_Buffer.clear(); }

private:
    void FlushIfFull();

    std::ostream& m_Out;
    TRealCells m_Reals;
    std::string m_Buffer;
};

// A text cell and an integer cell as TCellWriter writes them, appended to text.
void AppendTextCell(std::string& text, std::string_view cell);
void AppendIntegerCell(std::string& text, std::int64_t value);

// One real cell's text as TCellWriter writes it.
std::string FormatRealCell(double value, const TTextFormat& format = {});
