// The six export options: reading the settings text character by character, and writing it back.
#include "core/export/TExportOptions.h"

#include <gtest/gtest.h>

TEST(TExportOptions, DecodeTable) {
    struct Case {
        const char* text;
        TExportOptions expected;
    };
    const std::vector<Case> cases{
        {"011130", {0, 1, true, 1, 3, false, {}}}, {"2x1130", {2, 1, true, 1, 3, false, {}}},
        {"", {0, 1, true, 1, 3, false, {}}},       {"100051", {1, 0, false, 0, 5, true, {}}},
        {"9a?b?2", {9, 1, true, 1, 3, false, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeExportOptions(c.text), c.expected) << c.text;
}

TEST(TExportOptions, EncodeRoundTrips) {
    for (const char* text : {"011130", "100051", "210041"})
        EXPECT_EQ(EncodeExportOptions(DecodeExportOptions(text)), text);
}
