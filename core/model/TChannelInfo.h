// TChannelInfo: the recording channel that a block's samples come from.
#pragma once

#include <string>

// Shared by every block of one channel of a file. Blocks of files that name no channel (Oskan
// files) have none, and take their units from the settings' titles.
struct TChannelInfo {
    int Index = 0;     // 0-based, in the file's channel order
    std::string Name;  // "IN 0"
    std::string Unit;  // of the physical values, "pA"
    double RateHz = 0; // samples per second
};
