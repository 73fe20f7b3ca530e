// BlockLabel: the label of a cell in the box grid view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "* " for a selected block in black-and-white mode, then the block's position in the box from 1
// (index + 1), then, when showTime, ": " and the time of day text.
std::string BlockLabel(std::int64_t index, bool selected, bool blackWhite, bool showTime,
                       std::string_view timeOfDay);
