// Export preparation: the blocks that take part, the selection text and the proposed file name.
#include "core/export/ExportPreparation.h"
#include "core/base/Utils.h"

#include <charconv>
#include <initializer_list>

namespace {

// Extends the selection text by position k, prev being the position added before it.
void ExtendSelection(std::string& text, std::int64_t k, std::int64_t prev) {
    if (text.empty()) {
        text += std::to_string(k);
    } else if (text.back() == '-') {
        // While a range is open the text ends in "-" and its last position is known only as prev.
        // Positions 1, 2, 3, 5 give "1", "1-", still "1-", then "1-3,5".
        if (k != prev + 1) {
            text += std::to_string(prev);
            text += ',';
            text += std::to_string(k);
        }
    } else if (k == prev + 1) {
        text += '-';
    } else {
        text += ',';
        text += std::to_string(k);
    }
}

void CloseSelection(std::string& text, std::int64_t prev) {
    // A range still open at the end lacks its last number: 7, 8 leaves "7-" and becomes "7-8"
    // here.
    if (!text.empty() && text.back() == '-') text += std::to_string(prev);
    if (text.size() > kMaxCaptionLength) text.resize(kMaxCaptionLength);
}

// The pieces one after another; appending avoids temporaries of operator+.
std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) text.append(piece);
    return text;
}

[[noreturn]] void SelectionFault(std::string_view text, const std::string& why) {
    throw ESelectionError(Join({"Selection \"", text, "\": ", why}));
}

std::int64_t ReadPosition(std::string_view whole, std::string_view part, std::int64_t count) {
    part = TrimBlanks(part);
    std::int64_t value = 0;
    // from_chars skips no blanks, hence the trimming before it. The end pointer must reach the end
    // of the part, so "3x" is refused, and a number too large for 64 bits sets ec and gets the
    // same message.
    const auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || result.ec != std::errc() || result.ptr != part.data() + part.size())
        SelectionFault(whole, Join({"\"", part, "\" is not a block position"}));
    // Catches 0, and also a negative second half: "3--1" splits at the first dash and leaves "-1"
    // to be read here.
    if (value < 1) SelectionFault(whole, "positions start at 1");
    if (value > count)
        SelectionFault(whole, Join({"position ", std::to_string(value), " is past the end (",
                                    std::to_string(count), " blocks)"}));
    return value;
}

} // namespace

std::string OrdinalText(std::int64_t n) {
    const char* suffix = n == 1 ? "st" : n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

std::string DifferentSizeText(std::int64_t position) {
    return OrdinalText(position) + " block have a different Size from others";
}

std::string PrepareExport(const TBlockList& box, TExpoList& list, const TExportMeter& meter) {
    TMeterRun run(meter, "CHECK SELECTION", static_cast<std::int64_t>(box.size()));
    // Emptied before the first throw, so a caller that catches the error never finds blocks of an
    // earlier export in list.
    list.clear();
    if (box.empty()) throw EExportError("The box holds no blocks to export");

    bool all = true;
    for (const auto& block : box)
        if (block->Selected) {
            all = false;
            break;
        }

    // The first block taking part sets the size for the rest; unselected blocks are not compared
    // at all.
    const TBlock* reference = nullptr;
    std::size_t exported = 0;
    for (const auto& block : box)
        if (all || block->Selected) {
            if (reference == nullptr) reference = block.get();
            ++exported;
        }
    // The blocks are counted beforehand so that room for all the copies is made once.
    list.reserve(exported);

    std::string text;
    // Positions start at 1, so with -2 no first position can look like the next one of a range.
    std::int64_t prev = -2;
    try {
        for (std::size_t i = 0; i < box.size(); ++i) {
            const TBlock& block = *box[i];
            const std::int64_t k = static_cast<std::int64_t>(i) + 1;
            if (all || block.Selected) {
                // Both must be equal exactly, with no tolerance for Duration. The reference block
                // is compared with itself and passes.
                if (block.Duration != reference->Duration || block.Count() != reference->Count())
                    throw EExportError(DifferentSizeText(k));
                ExtendSelection(text, k, prev);
                prev = k;
                list.emplace_back();
                list.back().Assign(block);
                // Set after Assign, and counted over the whole box, so that a copy still tells
                // which block it came from.
                list.back().NumberInBox = k;
            }
            // Skipped blocks step too, because the run was set up with the size of the box and not
            // with the number of blocks exported.
            run.Step();
        }
    } catch (...) {
        // Any exception on the way, not only a size mismatch, drops the copies made so far; the
        // caller gets the full list or an empty one.
        list.clear();
        throw;
    }
    CloseSelection(text, prev);
    return text;
}

std::string SelectionText(const std::vector<std::int64_t>& positions) {
    std::string text;
    std::int64_t prev = -2;
    // Only a step of exactly one joins a range, so the positions must increase: 3, 2, 1 would give
    // "3,2,1" and not a range.
    for (const std::int64_t k : positions) {
        ExtendSelection(text, k, prev);
        prev = k;
    }
    CloseSelection(text, prev);
    return text;
}

std::vector<std::int64_t> ParseSelectionText(std::string_view text, std::int64_t count) {
    std::vector<std::int64_t> positions;
    if (TrimBlanks(text).empty()) SelectionFault(text, "no block positions");
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a further comma the count is npos and substr takes all that is left, which is
        // the last item.
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            // An empty item is refused in ReadPosition, so "1,,2" and "1," both throw.
            positions.push_back(ReadPosition(text, item, count));
        } else {
            // The item is split at its first dash: "4-6" reads 4 and 6 and adds 4, 5, 6. A missing
            // half, as in "4-", is an empty part and throws.
            const std::int64_t first = ReadPosition(text, item.substr(0, dash), count);
            const std::int64_t last = ReadPosition(text, item.substr(dash + 1), count);
            if (last < first)
                SelectionFault(text,
                               "the range " + std::string(TrimBlanks(item)) + " runs backwards");
            // Both ends are already within 1 to count, so one range adds at most count positions.
            // Overlaps are kept: "1-3,2" gives 1, 2, 3, 2.
            for (std::int64_t k = first; k <= last; ++k) positions.push_back(k);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return positions;
}

void SelectPositions(TBlockList& box, const std::vector<std::int64_t>& positions) {
    const std::int64_t count = static_cast<std::int64_t>(box.size());
    // All positions are tested before any mark changes, so a throw leaves the selection as it was.
    for (const std::int64_t k : positions)
        if (k < 1 || k > count)
            throw ESelectionError("Position " + std::to_string(k) + " is outside the box (" +
                                  std::to_string(count) + " blocks)");
    for (auto& block : box) block->Selected = false;
    // A position given twice just sets its mark again. With no positions every mark stays off,
    // which PrepareExport takes as all blocks.
    for (const std::int64_t k : positions) box[static_cast<std::size_t>(k - 1)]->Selected = true;
}

std::string BlocksExportSuffix(TViewType view) {
    switch (view) {
    case dvReal:
        return "-r";
    case dvLine:
        return "-l";
    default:
        return "-n";
    }
}

std::string ProposedExportName(std::string_view boxCaption, std::string_view suffix,
                               std::string_view extension) {
    std::string_view stem = boxCaption;
    const std::size_t dot = stem.rfind('.');
    const std::size_t folder = stem.find_last_of("/\\:");
    // A dot counts only after the last folder separator; in "a.b/cell" it belongs to the folder,
    // so nothing is cut.
    if (dot != std::string_view::npos && (folder == std::string_view::npos || dot > folder))
        stem = stem.substr(0, dot);
    // Six characters, not bytes: a UTF-8 sequence is never split.
    std::size_t end = 0;
    int characters = 0;
    while (end < stem.size()) {
        const auto byte = static_cast<unsigned char>(stem[end]);
        // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops at
        // the start of a seventh character, so the sixth keeps all its bytes.
        if ((byte & 0xC0) != 0x80) {
            if (characters == 6) break;
            ++characters;
        }
        ++end;
    }
    std::string name(stem.substr(0, end));
    // Only the stem is changed; suffix and extension are added afterwards as given.
    for (char& c : name)
        if (c == ' ') c = '_';
    name += suffix;
    name += '.';
    name += extension;
    return name;
}
