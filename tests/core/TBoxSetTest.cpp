// The boxes and the file commands: names, the empty-box counter, the current box, the title,
// the questions asked, damaged and missing files.
#include "core/session/TBoxSet.h"
#include "core/base/Errors.h"
#include "core/boxes/BoxNames.h"
#include "core/datafiles/FileFormats.h"
#include "core/datafiles/TFileReader.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the box questions from queues (No when empty) and records what was asked.
struct TRecordedPrompts {
    std::vector<std::string> Asked;
    std::deque<bool> Answers;
    TBoxPrompts Prompts() {
        auto answer = [this](const std::string& text) {
            Asked.push_back(text);
            if (Answers.empty()) return false;
            const bool yes = Answers.front();
            Answers.pop_front();
            return yes;
        };
        return {answer, answer, [this](const std::string& text) { Asked.push_back(text); }, answer};
    }
};

// The box names in order, the current one in brackets, each with its block count after a colon
// when it holds blocks.
std::string Boxes(const TBoxSet& set) {
    std::string text;
    for (int i = 0; i < set.Count(); ++i) {
        std::string name = set.ShownName(i);
        if (!set.List(i).empty()) name += ":" + std::to_string(set.List(i).size());
        if (i == set.ItemIndex()) name = "[" + name + "]";
        text += (i ? " " : "") + name;
    }
    return text;
}

class TBoxSetTest : public ::testing::Test {
protected:
    std::filesystem::path File(const std::string& name, int records,
                               const std::string& extra = "") {
        const auto path = m_Dir / name;
        WriteRecords(path, std::vector<TOskanRecord>(static_cast<std::size_t>(records)), extra);
        return path;
    }
    // A file whose record `bad` (0-based) has a scale divisor of 0.
    std::filesystem::path BrokenFile(const std::string& name, int records, int bad) {
        std::vector<TOskanRecord> list(static_cast<std::size_t>(records));
        list[static_cast<std::size_t>(bad)].G = 0;
        const auto path = m_Dir / name;
        WriteRecords(path, list);
        return path;
    }
    TTempDir m_Dir;
    TRecordedPrompts m_Ask;
    TBoxSet m_Set;
};

} // namespace

TEST(BoxNames, NamesOfBoxes) {
    EXPECT_EQ(BoxNameOfFile("/home/Lab/data/sweep01.dat"), "SWEEP01.DAT");
    EXPECT_EQ(BoxNameOfFile("Sweep0001.Dat"), "SWEEP0001.DAT");
    EXPECT_EQ(ShownBoxName("SWEEP0001.DAT"), "SWEEP0001.DA");
    EXPECT_EQ(ShownBoxName("SHORT.DAT"), "SHORT.DAT");
    // Twelve characters, not twelve bytes: "ÄÖ" are two bytes each in UTF-8.
    EXPECT_EQ(ShownBoxName("\xC3\x84\xC3\x96"
                           "ABCDEFGHIJKL"),
              "\xC3\x84\xC3\x96"
              "ABCDEFGHIJ");
    // A box of one channel of a file of several keeps the channel in sight, and a result the
    // marks before it: the file's part gives way, to nothing when the channel needs all the
    // room. A name that does not end with the channel is cut as any name.
    struct TCase {
        const char *Name, *Channel, *Shown;
    };
    const TCase cases[] = {
        {"18425108.ABF IN 0", "IN 0", "1842510 IN 0"},
        {"F1.ABF CH1", "CH1", "F1.ABF CH1"},
        {"05210017_VC_ABF1.ABF Voltage 0", "Voltage 0", "05 Voltage 0"},
        {"05210017_VC_ABF1.ABF Current 1", "Current 1", "05 Current 1"},
        {"F1.ABF Voltage_cmd", "Voltage_cmd", "Voltage_cmd"},
        {"F1.ABF Voltage_command_2", "Voltage_command_2", "Voltage_comm"},
        {"SD 05210017_VC_ABF1.ABF Voltage 0", "Voltage 0", "SD Voltage 0"},
        {"AVG 05210017_VC_ABF1.ABF Voltage 0", "Voltage 0", "AVG Voltage"},
        {"SUB AVG 18425108.ABF IN 0", "IN 0", "SUB AVG IN 0"},
        {"BASE 18425108.ABF IN 0", "IN 0", "BASE 18 IN 0"},
        // A file part cut to a blank leaves none.
        {"ABCDE FGH.ABF IN 10", "IN 10", "ABCDE IN 10"},
        {"18425108.ABF", "", "18425108.ABF"},
        {"AVG 18425108.ABF IN 0", "IN 1", "AVG 18425108"},
    };
    for (const TCase& c : cases) EXPECT_EQ(ShownBoxName(c.Name, c.Channel), c.Shown) << c.Name;
    EXPECT_EQ(NumberedBoxName("SWEEP0001.DA", 2), "SWEEP000 (2)");
    EXPECT_EQ(NumberedBoxName("AVG Voltage", 12), "AVG Vol (12)");
    EXPECT_EQ(NumberedBoxName("AB CD", 3), "AB CD (3)");
    EXPECT_EQ(NumberedBoxName("ABCDEFG HIJ", 2), "ABCDEFG (2)");
    // Only a-z are raised, so other letters pass unharmed.
    EXPECT_EQ(BoxNameOfFile("/data/m\xC3\xa4use.dat"), "M\xC3\xa4USE.DAT");
    EXPECT_EQ(EmptyBoxName(3), "Data3");
    EXPECT_EQ(BlockCounterText(3, 120), "3 : 120");
    EXPECT_EQ(CloseBoxText("Trash"), "Do you want close Trash-box?");
    EXPECT_EQ(NotExistsText("/data/a.dat"), "/data/a.dat not exists!");
}

TEST(BoxNames, TitlePathAndPanelText) {
    struct TCase {
        std::string SaveDir, Text, Title;
    };
    const std::vector<TCase> cases = {
        {"/home/lab/Data", "/mnt/rec/Sweep01.dat", "/home/lab/Data/Sweep01.mvl"},
        {"/home/lab/Data", "", "/home/lab/Data/untitled.mvl"},
        {"/", "/mnt/rec/sweep01.dt", "/sweep01.mvl"},
        {"/home/lab/", "noext", "/home/lab/noext.mvl"},
        {"/d", "/a.b/list.x.txt", "/d/list.x.mvl"},
        {"/d", "/mnt/.hidden", "/d/.hidden.mvl"},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleNameOf(c.SaveDir, c.Text), c.Title) << c.Text;
    // Paths are never cut; the panel shows them in capitals.
    const std::string longDir = "/home/lab/" + std::string(100, 'x');
    EXPECT_EQ(TitleNameOf(longDir, ""), longDir + "/untitled.mvl");
    EXPECT_EQ(StatusPanelText("/home/Lab/untitled.mvl"), "/HOME/LAB/UNTITLED.MVL");
}

TEST_F(TBoxSetTest, StartsWithTrashCurrentAndUntitled) {
    EXPECT_EQ(Boxes(m_Set), "[Trash]");
    EXPECT_EQ(m_Set.BoxCounter(), 1);
    EXPECT_EQ(m_Set.Title(), "");
    EXPECT_TRUE(m_Set.IsTrashCurrent());
}

TEST_F(TBoxSetTest, EmptyBoxCounter) {
    m_Set.NewBox();
    m_Set.NewBox();
    EXPECT_EQ(Boxes(m_Set), "Trash Data1 [Data2]");
    // After Open the counter starts again.
    m_Set.Open(File("a.dat", 2), m_Ask.Prompts());
    m_Set.NewBox();
    EXPECT_EQ(Boxes(m_Set), "Trash A.DAT:2 [Data1]");
    // New File discards everything but goes on counting.
    m_Set.NewFile(m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash [Data2]");
    EXPECT_EQ(m_Set.Title(), "");
    // Open Multiplay starts it again.
    m_Set.OpenMultiplay({File("b.dat", 1)}, "", m_Ask.Prompts());
    m_Set.NewBox();
    EXPECT_EQ(Boxes(m_Set), "Trash B.DAT:1 [Data1]");
    EXPECT_TRUE(m_Ask.Asked.empty());
}

TEST_F(TBoxSetTest, NewBoxThenNewFile) {
    m_Set.NewBox();
    m_Set.NewFile(m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash [Data2]");
}

TEST_F(TBoxSetTest, OpenNamesTheBoxAfterTheFileAndKeepsThePathsCase) {
    m_Set.NewBox();
    const auto path = File("Sweep0001.Dat", 3);
    m_Set.Open(path, m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash [SWEEP0001.DA:3]");
    EXPECT_EQ(m_Set.Title(), path.string());
    EXPECT_EQ(TitleNameOf("/save", m_Set.Title()), "/save/Sweep0001.mvl");
}

TEST_F(TBoxSetTest, TryRepair) {
    const auto damaged = File("damaged.dat", 2, "xyz");
    // No: the file is not opened, so the boxes, the current box and the title stay as they were.
    m_Set.Open(File("a.dat", 1), m_Ask.Prompts());
    m_Set.NewBox();
    m_Set.SetItemIndex(1);
    EXPECT_FALSE(m_Set.Open(damaged, m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash [A.DAT:1] Data1");
    EXPECT_EQ(m_Set.Title(), (m_Dir / "a.dat").string());
    EXPECT_EQ(m_Ask.Asked,
              std::vector<std::string>{"Wrong format file or file corrupted. Try repair?"});
    // Yes: every whole record.
    m_Ask.Answers = {true};
    m_Set.Append(damaged, m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash A.DAT:1 Data1 [DAMAGED.DAT:2]");
}

// An empty file, a text or a random file is no recording: it makes no box, not even an empty
// one, and there is nothing to repair; only an Oskan file cut inside a record asks to repair.
TEST_F(TBoxSetTest, AFileOfNoKnownFormatMakesNoBoxAndAsksNoRepair) {
    m_Set.Open(File("a.dat", 1), m_Ask.Prompts());
    std::string random(3000, '\0');
    std::uint32_t state = 7;
    for (char& c : random) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    const std::vector<std::pair<std::string, std::string>> files{
        {"empty.dat", ""},
        {"notes.dat", "a text, not a recording\n"},
        {"noise.dat", random},
        {"half.dat", ReadFileBytes(File("whole.dat", 1)).substr(0, 600)}};
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        WriteFileBytes(m_Dir / name, bytes);
        m_Ask.Asked.clear();
        EXPECT_FALSE(m_Set.Append(m_Dir / name, m_Ask.Prompts()));
        EXPECT_EQ(Boxes(m_Set), "Trash [A.DAT:1]");
        EXPECT_EQ(m_Ask.Asked, std::vector<std::string>{(m_Dir / name).string() +
                                                        ": not a recording of a known format (" +
                                                        FormatListText() + ")"});
    }
    // A recording cut inside its second record.
    m_Ask.Asked.clear();
    EXPECT_FALSE(m_Set.Append(File("cut.dat", 1, std::string(600, 'x')), m_Ask.Prompts()));
    EXPECT_EQ(m_Ask.Asked, std::vector<std::string>{std::string(kTryRepairText)});
}

TEST_F(TBoxSetTest, AFileThatFailsWhileReadIsReportedAndMakesNoBox) {
    m_Set.NewBox();
    m_Set.Append(BrokenFile("broken.dat", 5, 3), m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash [Data1]");
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0],
              (m_Dir / "broken.dat").string() + ": record 4: Floating point division by zero");
    // Without an error callback the error is thrown, never dropped.
    EXPECT_THROW(m_Set.Append(m_Dir / "broken.dat", {}), EDataFileError);
    EXPECT_EQ(m_Set.Count(), 2);
}

TEST_F(TBoxSetTest, AFileThatCannotBeOpenedLeavesTheBoxesAsTheyWere) {
    m_Set.Open(File("a.dat", 2), m_Ask.Prompts());
    m_Set.NewBox();
    const std::string title = m_Set.Title();
    // Reported, and the boxes, the current box and the title stay.
    EXPECT_FALSE(m_Set.Open(m_Dir / "gone.dat", m_Ask.Prompts()));
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_NE(m_Ask.Asked[0].find("gone.dat"), std::string::npos);
    EXPECT_EQ(Boxes(m_Set), "Trash A.DAT:2 [Data1]");
    EXPECT_EQ(m_Set.Title(), title);
    // Without an error callback the error is thrown, and still nothing has changed.
    EXPECT_THROW(m_Set.Open(m_Dir / "gone.dat", {}), EInOutError);
    EXPECT_EQ(Boxes(m_Set), "Trash A.DAT:2 [Data1]");
    // Of several files, the one that cannot be opened costs only itself.
    m_Ask.Asked.clear();
    EXPECT_TRUE(m_Set.Open({m_Dir / "gone.dat", File("b.dat", 1)}, m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash [B.DAT:1]");
    EXPECT_EQ(m_Set.Title(), (m_Dir / "b.dat").string());
    EXPECT_EQ(m_Ask.Asked.size(), 1u);
}

TEST_F(TBoxSetTest, AppendKeepsTheTitleAndMakesTheNewBoxCurrent) {
    m_Set.Open(File("a.dat", 1), m_Ask.Prompts());
    m_Set.NewBox();
    m_Set.SetItemIndex(0);
    m_Set.Append(File("b.dat", 2), m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash A.DAT:1 Data1 [B.DAT:2]");
    EXPECT_EQ(m_Set.Title(), (m_Dir / "a.dat").string());
    // Nothing appended: the current box stays.
    m_Set.SetItemIndex(1);
    EXPECT_FALSE(m_Set.Append(File("c.dat", 0, "x"), m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash [A.DAT:1] Data1 B.DAT:2");
}

TEST_F(TBoxSetTest, OpenMultiplay) {
    const auto a = File("a.dat", 1), c = File("c.dat", 3);
    const auto missing = m_Dir / "b.dat";
    m_Set.NewBox();
    m_Set.OpenMultiplay({missing, a, c}, "/lists/set.txt", m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "Trash [A.DAT:1] C.DAT:3");
    EXPECT_EQ(m_Set.Title(), "/lists/set.txt");
    EXPECT_EQ(m_Ask.Asked, std::vector<std::string>{missing.string() + " not exists!"});
}

TEST_F(TBoxSetTest, OpenMultiplayWithNoFileThatExists) {
    m_Set.Open(File("a.dat", 1), m_Ask.Prompts());
    EXPECT_FALSE(m_Set.OpenMultiplay({m_Dir / "x.dat", m_Dir / "y.dat"}, "", m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash [A.DAT:1]");
    EXPECT_EQ(m_Set.Title(), (m_Dir / "a.dat").string());
    EXPECT_EQ(m_Ask.Asked, (std::vector<std::string>{(m_Dir / "x.dat").string() + " not exists!",
                                                     (m_Dir / "y.dat").string() + " not exists!"}));
}

TEST_F(TBoxSetTest, CloseBox) {
    m_Set.NewBox();
    m_Set.NewBox();
    m_Set.NewBox();
    m_Set.SetItemIndex(2);
    // No closes nothing.
    EXPECT_FALSE(m_Set.CloseBox(m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash Data1 [Data2] Data3");
    // Yes closes it and makes the box before it current.
    m_Ask.Answers = {true, true};
    EXPECT_TRUE(m_Set.CloseBox(m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "Trash [Data1] Data3");
    EXPECT_TRUE(m_Set.CloseBox(m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "[Trash] Data3");
    EXPECT_EQ(m_Ask.Asked, (std::vector<std::string>{"Do you want close Data2-box?",
                                                     "Do you want close Data2-box?",
                                                     "Do you want close Data1-box?"}));
}

TEST_F(TBoxSetTest, CloseBoxOnTrashAsksAndChangesNothing) {
    m_Set.NewBox();
    m_Set.Trash().push_back(std::make_unique<TBlock>());
    m_Set.SetItemIndex(0);
    m_Ask.Answers = {true};
    EXPECT_FALSE(m_Set.CloseBox(m_Ask.Prompts()));
    EXPECT_EQ(Boxes(m_Set), "[Trash:1] Data1");
    EXPECT_EQ(m_Ask.Asked, std::vector<std::string>{"Do you want close Trash-box?"});
}

TEST_F(TBoxSetTest, CloseFileEmptiesEverything) {
    m_Set.Open(File("a.dat", 2), m_Ask.Prompts());
    m_Set.Trash().push_back(std::make_unique<TBlock>());
    m_Set.CloseFile(m_Ask.Prompts());
    EXPECT_EQ(Boxes(m_Set), "[Trash]");
    EXPECT_EQ(m_Set.Title(), "");
}

TEST_F(TBoxSetTest, ItemIndexOutsideTheBoxesIsNone) {
    m_Set.SetItemIndex(5);
    EXPECT_EQ(m_Set.ItemIndex(), -1);
    EXPECT_EQ(m_Set.Current(), nullptr);
    EXPECT_FALSE(m_Set.CloseBox(m_Ask.Prompts()));
    EXPECT_TRUE(m_Ask.Asked.empty());
}

TEST_F(TBoxSetTest, PasteSpecialFillsANewCurrentBox) {
    TBlockList clipboard;
    EXPECT_FALSE(m_Set.PasteSpecial(clipboard));
    EXPECT_EQ(Boxes(m_Set), "[Trash]");
    EXPECT_EQ(m_Set.BoxCounter(), 1);
    m_Set.NewBox();
    for (const char* comment : {"p", "q"}) {
        clipboard.push_back(std::make_unique<TBlock>());
        clipboard.back()->Comment = comment;
        clipboard.back()->Selected = true;
    }
    ASSERT_TRUE(m_Set.PasteSpecial(clipboard));
    EXPECT_EQ(Boxes(m_Set), "Trash Data1 [Data2:2]");
    EXPECT_EQ(m_Set.List(2)[1]->Comment, "q");
    EXPECT_TRUE(m_Set.List(2)[1]->Selected);
    EXPECT_EQ(clipboard.size(), 2u);
}

TEST_F(TBoxSetTest, RenameCurrent) {
    m_Set.NewBox();
    EXPECT_TRUE(m_Set.RenameCurrent("Control run one"));
    EXPECT_EQ(Boxes(m_Set), "Trash [Control run ]");
    m_Set.SetItemIndex(0);
    EXPECT_FALSE(m_Set.RenameCurrent("Bin"));
    EXPECT_EQ(Boxes(m_Set), "[Trash] Control run ");
}
