// TExpoBlock: the copy of a block that an export works on, and the export list.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <vector>

class TExpoBlock : public TBlock {
public:
    // 1-based position of the source block in its box when the export started.
    std::int64_t NumberInBox = 0;
};

// The copies of one export, in box order. Lives for one command.
using TExpoList = std::vector<TExpoBlock>;
