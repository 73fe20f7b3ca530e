// BlockLabel: the label of a cell in the box grid view.
#include "core/view/BlockLabel.h"

std::string BlockLabel(std::int64_t index, bool selected, bool blackWhite, bool showTime,
                       std::string_view timeOfDay) {
    std::string label = selected && blackWhite ? "* " : "";
    label += std::to_string(index + 1);
    if (showTime) {
        label += ": ";
        label += timeOfDay;
    }
    return label;
}
