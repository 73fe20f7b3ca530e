// Export preparation: the blocks that take part, the size check, selection texts and file names.
#include "core/export/ExportPreparation.h"
#include "support/ExportFixtures.h"

#include <gtest/gtest.h>

namespace {

// Checks how a box of blocks becomes an export list with its selection text, and how such a text
// is turned back into positions. Box builds blocks of one size with chosen positions selected,
// PrepareExport fills the list and returns the text, and ErrorOf turns a refusal into its message
// so that tests can compare it whole. The later tests go the other way: ParseSelectionText gives
// positions, SelectPositions marks them in the box, and PrepareExport must then return the same
// text. The last test covers the file names proposed from a caption.
TBlockList Box(int count, std::vector<int> selected = {}) {
    TBlockList box;
    for (int i = 1; i <= count; ++i) {
        const bool on = std::find(selected.begin(), selected.end(), i) != selected.end();
        box.push_back(MakeBoxBlock(20, 100, on));
    }
    return box;
}

// Only EExportError is caught, so any other exception fails the calling test. "no error" matches
// none of the expected messages, which makes a missing refusal visible as well.
std::string ErrorOf(const TBlockList& box) {
    TExpoList list;
    try {
        PrepareExport(box, list);
    } catch (const EExportError& e) {
        EXPECT_TRUE(list.empty());
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(OrdinalText, WholeValueDecides) {
    // The ending depends on the whole number and not on its last digit: 1, 2 and 3 have their own,
    // while 21 gives "21th". The size check's messages use the same form.
    const std::pair<int, const char*> cases[] = {{1, "1st"},   {2, "2nd"},     {3, "3rd"},
                                                 {4, "4th"},   {11, "11th"},   {21, "21th"},
                                                 {22, "22th"}, {101, "101th"}, {0, "0th"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(OrdinalText(n), text);
}

TEST(PrepareExport, SelectionTexts) {
    // With nothing selected the whole box is exported, hence "1-12". A run of two is already
    // written as a range, "4-5".
    const struct {
        int Count;
        std::vector<int> Selected;
        const char* Text;
    } cases[] = {
        {12, {}, "1-12"},    {12, {1, 2, 3, 5, 7, 8}, "1-3,5,7-8"},   {12, {4}, "4"},
        {12, {4, 5}, "4-5"}, {12, {1, 3, 5, 6, 7, 12}, "1,3,5-7,12"}, {1, {}, "1"},
    };
    for (const auto& c : cases) {
        TExpoList list;
        const TBlockList box = Box(c.Count, c.Selected);
        EXPECT_EQ(PrepareExport(box, list), c.Text);
        const std::size_t expected = c.Selected.empty() ? c.Count : c.Selected.size();
        ASSERT_EQ(list.size(), expected);
        for (std::size_t i = 0; i < list.size(); ++i) {
            // NumberInBox is the position in the box counted from 1, not the place in the list:
            // with 1,3,5,6,7,12 selected, list[3] has number 6.
            const int position = c.Selected.empty() ? static_cast<int>(i) + 1 : c.Selected[i];
            EXPECT_EQ(list[i].NumberInBox, position);
            EXPECT_EQ(list[i].Count(), 20);
            EXPECT_EQ(list[i].Get(19), 19);
        }
    }
}

TEST(PrepareExport, LongSelectionTextIsCut) {
    std::vector<int> odd;
    // No two odd numbers are neighbours, so no ranges shorten the text. In full it would take 545
    // digits and 199 commas, 744 characters. Only the text is cut at 255; the list still holds all
    // 200 blocks.
    for (int i = 1; i <= 400; i += 2) odd.push_back(i);
    TExpoList list;
    const std::string text = PrepareExport(Box(400, odd), list);
    EXPECT_EQ(text.size(), 255u);
    EXPECT_EQ(text.substr(0, 8), "1,3,5,7,");
    EXPECT_EQ(list.size(), 200u);
    std::vector<std::int64_t> positions(odd.begin(), odd.end());
    EXPECT_EQ(SelectionText(positions), text);
}

TEST(PrepareExport, SizeCheckAgainstTheFirstExportedBlock) {
    TBlockList box = Box(6);
    box[3] = MakeBoxBlock(21, 100);
    EXPECT_EQ(ErrorOf(box), "4th block have a different Size from others");
    // The count is equal again and only the second number differs, yet the block is refused with
    // the same message.
    box[3] = MakeBoxBlock(20, 101);
    EXPECT_EQ(ErrorOf(box), "4th block have a different Size from others");

    // With blocks 2 and 5 selected, block 1 does not matter but block 5 does.
    box = Box(6, {2, 5});
    // Block 1 is not selected, so block 2 is the one the others are compared with.
    box[0] = MakeBoxBlock(3, 7);
    TExpoList list;
    EXPECT_EQ(PrepareExport(box, list), "2,5");
    // The replacement must be selected too, or block 2 would be exported alone and nothing would
    // differ. The message counts by position in the box, so it says 5th although the block is
    // second in the list.
    box[4] = MakeBoxBlock(3, 7, true);
    EXPECT_EQ(ErrorOf(box), "5th block have a different Size from others");

    box = Box(21);
    box[20] = MakeBoxBlock(1, 100);
    EXPECT_EQ(ErrorOf(box), "21th block have a different Size from others");
    EXPECT_EQ(ErrorOf(TBlockList{}), "The box holds no blocks to export");
}

TEST(PrepareExport, MeterRunsOverTheWholeBoxAndEndsOnError) {
    std::vector<std::string> events;
    // The three callbacks write into one vector, so the comparison also checks the order of the
    // calls.
    TExportMeter meter;
    meter.Begin = [&](const std::string& caption, std::int64_t total) {
        events.push_back(caption + " " + std::to_string(total));
    };
    meter.Step = [&](std::int64_t done) { events.push_back(std::to_string(done)); };
    meter.End = [&] { events.push_back("end"); };
    TExpoList list;
    // Only block 2 is selected, but the steps run to 3: progress counts the blocks looked at, not
    // those exported.
    PrepareExport(Box(3, {2}), list, meter);
    EXPECT_EQ(events, (std::vector<std::string>{"CHECK SELECTION 3", "1", "2", "3", "end"}));

    events.clear();
    TBlockList box = Box(3);
    box[1] = MakeBoxBlock(5, 100);
    // The second block is refused before its step is reported, so "1" is the last step. End still
    // comes although the call throws, so a progress display opened by Begin gets closed.
    EXPECT_THROW(PrepareExport(box, list, meter), EExportError);
    EXPECT_EQ(events, (std::vector<std::string>{"CHECK SELECTION 3", "1", "end"}));
}

TEST(ParseSelectionText, Positions) {
    // Blanks around numbers and dashes are ignored, and positions stay in the order written: "5,1"
    // is not sorted.
    const struct {
        const char* Text;
        std::vector<std::int64_t> Positions;
    } cases[] = {
        {"1-3,5,7-9", {1, 2, 3, 5, 7, 8, 9}},
        {"12", {12}},
        {" 2 , 4 - 5 ", {2, 4, 5}},
        {"5,1", {5, 1}},
        {"3-3", {3}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseSelectionText(c.Text, 12), c.Positions) << c.Text;
}

TEST(ParseSelectionText, Errors) {
    // A part is split at its first dash, which decides what the message quotes: "1-2-3" leaves
    // "2-3" as the end, and "-3" has an empty start. The twenty nines do not fit into 64 bits and
    // are reported as no position.
    const struct {
        const char* Text;
        const char* Message;
    } cases[] = {
        {"", "Selection \"\": no block positions"},
        {" ", "Selection \" \": no block positions"},
        {"1-", "Selection \"1-\": \"\" is not a block position"},
        {"a", "Selection \"a\": \"a\" is not a block position"},
        {"1,,2", "Selection \"1,,2\": \"\" is not a block position"},
        {"1-2-3", "Selection \"1-2-3\": \"2-3\" is not a block position"},
        {"1.5", "Selection \"1.5\": \"1.5\" is not a block position"},
        {"0", "Selection \"0\": positions start at 1"},
        {"-3", "Selection \"-3\": \"\" is not a block position"},
        {"5-3", "Selection \"5-3\": the range 5-3 runs backwards"},
        {"1-13", "Selection \"1-13\": position 13 is past the end (12 blocks)"},
        {"99999999999999999999", "Selection \"99999999999999999999\": \"99999999999999999999\" is "
                                 "not a block position"},
    };
    for (const auto& c : cases) {
        try {
            ParseSelectionText(c.Text, 12);
            ADD_FAILURE() << c.Text;
        } catch (const ESelectionError& e) {
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(SelectPositions, ChosenBlocksAreExported) {
    // Block 1 starts out selected and is missing from the text below, so SelectPositions replaces
    // the old selection instead of adding to it.
    TBlockList box = Box(9, {1});
    SelectPositions(box, ParseSelectionText("2-3,7", 9));
    TExpoList list;
    EXPECT_EQ(PrepareExport(box, list), "2-3,7");
    EXPECT_THROW(SelectPositions(box, {10}), ESelectionError);
    EXPECT_TRUE(box[6]->Selected); // a refused list changes nothing
}

TEST(ProposedExportName, Cases) {
    // The caption loses its last extension, is cut to six characters and then gets suffix and
    // extension: "SWEEP01.DAT" becomes "SWEEP01", "SWEEP0" and "SWEEP0-l.dat". Umlauts count as
    // one character each.
    const struct {
        const char* Caption;
        std::string Suffix;
        const char* Name;
    } cases[] = {
        {"SWEEP01.DAT", BlocksExportSuffix(dvLine), "SWEEP0-l.dat"},
        {"Trash", BlocksExportSuffix(dvReal), "Trash-r.dat"},
        {"Trash", kFramesExportSuffix, "Trash-f.dat"},
        {"sweep01.dat", BlocksExportSuffix(dvNorP), "sweep0-n.dat"},
        {"ABCDEFGHIJ", BlocksExportSuffix(dvNorN), "ABCDEF-n.dat"},
        {"a.b.c", kFramesExportSuffix, "a.b-f.dat"},
        {"ÄÖÜäöüß.dat", kFramesExportSuffix, "ÄÖÜäöü-f.dat"},
        // Blanks of the bar's names become "_": a proposed name is one word.
        {"05 Voltage 0", BlocksExportSuffix(dvReal), "05_Vol-r.dat"},
        {"A B.DAT", kFramesExportSuffix, "A_B-f.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposedExportName(c.Caption, c.Suffix, "dat"), c.Name) << c.Caption;
    EXPECT_EQ(ProposedExportName("SWEEP01.DAT", "-r", "txt"), "SWEEP0-r.txt");
    // An empty suffix does not make room for a longer name: the cut stays at six characters.
    EXPECT_EQ(ProposedExportName("AVG Volt (2)", "", "csv"), "AVG_Vo.csv");
}
