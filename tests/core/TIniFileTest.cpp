// The INI reader and writer: profile rules, rewriting that keeps unknown text, garbage input, and
// writes that fail without touching the old file.
#include "core/settings/TIniFile.h"
#include "core/base/Errors.h"
#include "core/base/StrToInt.h"
#include "support/IniText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

using namespace std::string_literals;

namespace {

// Files of the folder other than the given one (a temporary file left behind shows here).
std::vector<std::string> OtherFiles(const std::filesystem::path& folder, const std::string& keep) {
    std::vector<std::string> names;
    // The iterator does not descend into subfolders, so what lies inside a kept folder is not
    // reported, while a stray subfolder is. The callers compare with an empty list, so the
    // unspecified order of entries does not matter.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename() != keep) names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// An empty optional means the whole text was refused: digits followed by anything else, as in
// "12abc" or "1.5", give no number rather than the leading part.
TEST(ParseProfileInteger, Table) {
    struct Case {
        const char* text;
        std::optional<int> expected;
    };
    // Decimal and hexadecimal limits differ. Decimal 2147483648 is one past the int range and is
    // refused, yet 0xFFFFFFFF is taken as a 32-bit pattern and gives -1; a ninth hex digit, as in
    // 0x100000000, is too many. A sign goes before the prefix (-0x10 is -16), never after it
    // (0x-5). Leading zeros do not mean octal. The smallest int is spelled -2147483647 - 1 because
    // the literal 2147483648 does not fit an int.
    const std::vector<Case> cases{
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"0x6", 6},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"-0x10", -16},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"0xg", std::nullopt},
        {"12abc", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
        {"--1", std::nullopt},
        {"0x-5", std::nullopt},
        {"1.5", std::nullopt},
    };
    // The text is streamed so that a failure names its row of the table.
    for (const auto& c : cases) EXPECT_EQ(ParseProfileInteger(c.text), c.expected) << c.text;
}

TEST(TIniFile, ProfileRulesWhenReading) {
    // The input mixes LF and CRLF ends, padding around names and values, a repeated key and a
    // repeated section, and its last line has no line end.
    const TIniFile ini = FromText("orphan=before any section\n"
                                  "[Options]\r\n"
                                  "  Columns  =  7  \r\n"
                                  "columns=8\n"
                                  "no equals sign here\n"
                                  "; Rows=99\n"
                                  "\tB & W\t=\t1\n"
                                  "ScaleStep(%)=60\n"
                                  "Empty=\n"
                                  "Eq=a=b\n"
                                  "[ PATHES ]\n"
                                  "InDir=/data/in\n"
                                  "[options]\n"
                                  "Columns=9\n"
                                  "Rows=3\n"
                                  "[Last]\n"
                                  "NoNewline=end");
    // Three lines compete: 7, then 8 in the same section, then 9 in the second [options]. The
    // first in file order wins, whatever the letter case.
    EXPECT_EQ(ini.Value("OPTIONS", "COLUMNS"), "7");
    // Rows stands only under the second [options], so a lookup goes on into later sections of the
    // same name when the first lacks the key.
    EXPECT_EQ(ini.Value("Options", "Rows"), "3"); // the ";" line is a comment
    EXPECT_EQ(ini.Value("options", "b & w"), "1");
    EXPECT_EQ(ini.Value("Options", "ScaleStep(%)"), "60");
    EXPECT_EQ(ini.Value("Options", "Empty"), "");
    // The line is split at its first equals sign; later ones belong to the value.
    EXPECT_EQ(ini.Value("Options", "Eq"), "a=b");
    EXPECT_EQ(ini.Value("Pathes", "InDir"), "/data/in");
    EXPECT_EQ(ini.Value("Last", "NoNewline"), "end");
    EXPECT_EQ(ini.Value("Options", "no equals sign here"), std::nullopt);
    EXPECT_EQ(ini.Value("Options", "orphan"), std::nullopt);
    EXPECT_EQ(ini.Value("Missing", "Columns"), std::nullopt);
    EXPECT_EQ(ini.ReadInteger("Options", "Columns", 4), 7);
    // The key exists, but "a=b" is no integer, so the default comes back just as for a missing
    // key.
    EXPECT_EQ(ini.ReadInteger("Options", "Eq", 4), 4);
    EXPECT_EQ(ini.ReadInteger("Options", "Missing", 4), 4);
    EXPECT_TRUE(ini.ReadBool("Options", "B & W", false));
    EXPECT_FALSE(ini.ReadBool("Options", "Empty", false));
}

TEST(TIniFile, RewriteKeepsUnknownTextAndWritesCrLf) {
    TIniFile ini = FromText("; my notes\n"
                            "[Custom]\n"
                            "Zeta=1\n"
                            "Alpha = 2\n"
                            "\n"
                            "[Options]\n"
                            "Unknown=u\n"
                            "columns=4\n"
                            "Later=l\n"
                            "\n"
                            "[More]\n"
                            "K=v");
    // The key is found as "columns" and only its value changes: the line keeps its place and its
    // spelling.
    ini.WriteInteger("Options", "Columns", 6);
    // A new key goes after the last non-blank line of its section, here after Later=l, so the
    // blank line before [More] still separates the sections.
    ini.WriteString("OPTIONS", "ScaleStep(%)", "50");
    ini.WriteBool("Options", "B & W", true);
    // No such section exists yet, so it is appended at the end after a blank line. K=v had no line
    // end and must get one first, or the new text would run on from it.
    ini.WriteString("Pathes", "InDir", "/home/u/data");
    EXPECT_EQ(ToText(ini), "; my notes\r\n"
                           "[Custom]\r\n"
                           "Zeta=1\r\n"
                           "Alpha = 2\r\n"
                           "\r\n"
                           "[Options]\r\n"
                           "Unknown=u\r\n"
                           "columns=6\r\n"
                           "Later=l\r\n"
                           "ScaleStep(%)=50\r\n"
                           "B & W=1\r\n"
                           "\r\n"
                           "[More]\r\n"
                           "K=v\r\n"
                           "\r\n"
                           "[Pathes]\r\n"
                           "InDir=/home/u/data\r\n");
    // Reading the written text back gives the same file.
    EXPECT_EQ(ToText(FromText(ToText(ini))), ToText(ini));
}

TEST(TIniFile, NewFileAndValuesWithLineBreaks) {
    TIniFile ini;
    // Line breaks are dropped from a value on writing; otherwise this one would open a section
    // [Evil] with its own Columns key.
    ini.WriteString("Options", "XTitle", "  m\r\ns\n[Evil]\r\nColumns=20  ");
    ini.WriteString("Places", "Main", "1,1,550,400,p");
    const std::string text = ToText(ini);
    EXPECT_EQ(text, "[Options]\r\n"
                    "XTitle=  ms[Evil]Columns=20  \r\n"
                    "\r\n"
                    "[Places]\r\n"
                    "Main=1,1,550,400,p\r\n");
    const TIniFile back = FromText(text);
    EXPECT_EQ(back.Value("Options", "XTitle"), "ms[Evil]Columns=20");
    EXPECT_EQ(back.Value("Evil", "Columns"), std::nullopt);
    // The outer spaces are in the written text but not in the value read. The object in memory
    // must already answer as a reloaded file would.
    EXPECT_EQ(ini.Value("Options", "XTitle"), back.Value("Options", "XTitle"));
}

// A CR that is not followed by LF ends no line: it is text, read and written back as it stands,
// so the key the program writes is the one it reads next time.
TEST(TIniFile, LoneCrIsTextInsideItsLine) {
    struct Case {
        std::string text;
        std::string saved; // after Columns=5 is written
    };
    // In the first three cases the CR hides Columns=7: it becomes part of the key, of the XTitle
    // value, or of the text after the section's bracket, so a new Columns line is added. In the
    // fourth the key matches and the whole value, CR included, is replaced. In the fifth the extra
    // CR stays on the untouched Rows line.
    const Case cases[] = {
        // Before, the CR was dropped on saving: "Columns=7" then came first and won.
        {"[Options]\n\rColumns=7\n", "[Options]\r\n\rColumns=7\r\nColumns=5\r\n"},
        {"[Options]\nXTitle=a\rColumns=7\n", "[Options]\r\nXTitle=a\rColumns=7\r\nColumns=5\r\n"},
        {"[Options]\rColumns=7\n", "[Options]\rColumns=7\r\nColumns=5\r\n"},
        {"[Options]\nColumns=7\r\r\n", "[Options]\r\nColumns=5\r\n"},
        {"[Options]\r\nRows=2\r\r\n", "[Options]\r\nRows=2\r\r\nColumns=5\r\n"},
    };
    for (const Case& c : cases) {
        TIniFile ini = FromText(c.text);
        ini.WriteInteger("Options", "Columns", 5);
        const std::string saved = ToText(ini);
        EXPECT_EQ(saved, c.saved) << c.text;
        const TIniFile back = FromText(saved);
        EXPECT_EQ(back.ReadInteger("Options", "Columns", 0), 5) << c.text;
        EXPECT_EQ(ToText(back), saved) << c.text;
    }
    // A value holding a lone CR is written and read back as it is; a line end in it is dropped.
    TIniFile ini;
    // The saved line ends in CR CR LF; just the last CR belongs to the line end, so the value
    // keeps its own.
    ini.WriteString("Options", "XTitle", "m\rs\r");
    ini.WriteString("Options", "YTitle", "m\r\nV\n");
    const TIniFile back = FromText(ToText(ini));
    EXPECT_EQ(back.Value("Options", "XTitle"), "m\rs\r");
    EXPECT_EQ(back.Value("Options", "YTitle"), "mV");
}

TEST(TIniFile, GarbageNeverCrashesAndSettlesAfterOneRewrite) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string blob(200000, '\0');
    for (auto& c : blob) c = static_cast<char>(random());
    // The s suffix keeps the embedded zero bytes; a plain literal would be cut at the first one.
    const std::string withSection = "[Options]\nColumns=5\n\0\0\0Rows\0=\0\n"s;
    const std::vector<std::string> inputs{
        blob,
        std::string(5000, '\x1A'),
        std::string(5000, '\0'),
        "[Options]\nColumns=5" + std::string(1, '\x1A'),
        std::string(4'000'000, 'x'), // one huge line without a line end
        "[" + std::string(100000, '[') + "\n=\n==\n[]\n]]]\n[\n\r\r\r\n\r",
        withSection,
    };
    for (const auto& input : inputs) {
        TIniFile ini = FromText(input);
        (void)ini.Value("Options", "Columns");
        ini.WriteInteger("Options", "Columns", 3);
        const std::string once = ToText(ini);
        // The first rewrite may change line ends, but a second pass over its output must change
        // nothing.
        EXPECT_EQ(ToText(FromText(once)), once);
        EXPECT_EQ(FromText(once).ReadInteger("Options", "Columns", 0), 3);
    }
    // The trailing 0x1A byte stops the value from reading as 5, so the default 4 is returned.
    EXPECT_EQ(FromText("[Options]\nColumns=5\x1A").ReadInteger("Options", "Columns", 4), 4);
    EXPECT_EQ(FromText(withSection).ReadInteger("Options", "Columns", 4), 5);
}

TEST(TIniFile, MissingFileIsEmptyFolderIsAnError) {
    TTempDir dir;
    // The object starts with content, so the empty text below proves that loading a missing file
    // discards what was held before.
    TIniFile ini = FromText("[A]\nB=1\n");
    ini.LoadFromFile(dir / "none.ini");
    EXPECT_EQ(ToText(ini), "");
    std::filesystem::create_directory(dir / "folder.ini");
    try {
        ini.LoadFromFile(dir / "folder.ini");
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; any text may follow the path.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to read " + (dir / "folder.ini").string(), 0),
                  0u)
            << e.what();
    }
}

TEST(TIniFile, SaveToFileRoundTripsBytes) {
    TTempDir dir;
    const auto file = dir / "x.ini";
    // The input has a bare LF, so the byte comparison also shows that the save writes CRLF to
    // disk.
    WriteFileBytes(file, "[Options]\nB & W=0\n");
    TIniFile ini;
    ini.LoadFromFile(file);
    ini.WriteBool("Options", "B & W", true);
    ini.SaveToFile(file);
    EXPECT_EQ(ReadFileBytes(file), "[Options]\r\nB & W=1\r\n");
    EXPECT_EQ(OtherFiles(dir.Path(), "x.ini"), std::vector<std::string>{});
}

TEST(TIniFile, FailedSaveLeavesNoTraceAndNamesTheFile) {
    TTempDir dir;
    TIniFile ini = FromText("[Options]\nColumns=5\n");

    // Two ways to fail: the parent folder does not exist, or a folder already stands where the
    // file should go.
    const auto inMissingFolder = dir / "no-such-folder" / "x.ini";
    std::filesystem::create_directory(dir / "target.ini");
    WriteFileBytes(dir / "target.ini" / "inside", "kept");
    for (const auto& target : {inMissingFolder, dir / "target.ini"}) {
        try {
            ini.SaveToFile(target);
            FAIL() << "no error for " << target;
        } catch (const EInOutError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to write to " + target.string(), 0), 0u)
                << e.what();
        }
    }
    // A save must not create the missing parent folder to get its way.
    EXPECT_FALSE(std::filesystem::exists(dir / "no-such-folder"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "target.ini"));
    EXPECT_EQ(ReadFileBytes(dir / "target.ini" / "inside"), "kept");
    EXPECT_EQ(OtherFiles(dir.Path(), "target.ini"), std::vector<std::string>{});
}

// A disk that fills up while the file is written: the size limit stops writes even for root.
TEST(TIniFile, WriteFailingHalfwayKeepsTheOldFile) {
    TTempDir dir;
    const auto file = dir / "x.ini";
    const std::string old = "[Options]\r\nColumns=5\r\n";
    WriteFileBytes(file, old);
    TIniFile ini = FromText(old);
    // The new text is far larger than the 4096-byte limit, while the old file's 22 bytes fit well
    // within it.
    ini.WriteString("Options", "XTitle", std::string(200000, 'a'));

    // The outcome is kept in a flag and checked after the block, when the limit object is gone. An
    // error with another message leaves it false too.
    bool thrown = false;
    {
        const TFileSizeLimit limit(4096);
        try {
            ini.SaveToFile(file);
        } catch (const EInOutError& e) {
            thrown = std::string(e.what()).rfind("Unable to write to " + file.string(), 0) == 0;
        }
    }

    EXPECT_TRUE(thrown);
    EXPECT_EQ(ReadFileBytes(file), old);
    EXPECT_EQ(OtherFiles(dir.Path(), "x.ini"), std::vector<std::string>{});
}
