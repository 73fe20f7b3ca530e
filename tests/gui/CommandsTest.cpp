// The menu commands against a session and scripted questions, without a window: the open rules
// (a failed open leaves the boxes, discarding work asks first), Rename Box, the Blocks menu's
// tests and the export target step.
#include "app/commands/BlocksCommands.h"
#include "app/commands/EditCommands.h"
#include "app/commands/ExportCommands.h"
#include "app/commands/FileCommands.h"
#include "core/boxes/BoxNames.h"
#include "core/export/ExportPreparation.h"
#include "core/session/TSession.h"
#include "core/settings/TSettings.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// Each test gets its own fixture, so boxes, answers and status texts never carry over from one
// test to the next. A test queues the answers, runs commands through m_Context, then compares
// Boxes(), m_Status and m_Ask.Asked.
class CommandsTest : public ::testing::Test {
protected:
    // Writes a file of default records into the test's folder and returns its full path. Bytes in
    // extra follow the last record, so a few of them leave an incomplete record at the end, as a
    // cut file has.
    std::filesystem::path Recording(const std::string& name, int blocks,
                                    const std::string& extra = "") {
        WriteRecords(m_Dir / name, std::vector<TOskanRecord>(static_cast<std::size_t>(blocks)),
                     extra);
        return m_Dir / name;
    }
    // "Trash A.DAT:3 [B.DAT:2]": the shown names, the block counts, the current box in brackets.
    std::string Boxes() const {
        const TBoxSet& boxes = m_Session.Boxes();
        std::string text;
        for (int i = 0; i < boxes.Count(); ++i) {
            std::string name = boxes.ShownName(i);
            // An empty box gets no ":0", so a session without blocks reads as "[Trash]".
            if (!boxes.List(i).empty()) name += ":" + std::to_string(boxes.List(i).size());
            if (i == boxes.ItemIndex()) name = "[" + name + "]";
            text += (i ? " " : "") + name;
        }
        return text;
    }
    std::vector<QString> Asked() const {
        std::vector<QString> texts;
        for (const auto& a : m_Ask.Asked) texts.push_back(a.Text);
        return texts;
    }

    TTempDir m_Dir;
    TScriptedQuestions m_Ask;
    // The order of these members matters: the scope takes the address of m_Ask, and m_Context
    // below is built from the session, settings and dialogs. Each must be declared after what it
    // uses, so that it is built later and destroyed earlier.
    TQuestionsScope m_Scope{&m_Ask};
    TSession m_Session;
    TSettings m_Settings = TSettings::Defaults(m_Dir.Path().string() + "/");
    TCommandDialogs m_Dialogs;
    std::vector<QString> m_Status;
    int m_RecentChanges = 0;
    // No window is needed: the callbacks only record. The status callback drops its bool and keeps
    // the text, and the last one counts the changes of the recent files.
    TCommandContext m_Context{m_Session,
                              m_Settings,
                              m_Dialogs,
                              nullptr,
                              [this](bool, const QString& text) { m_Status.push_back(text); },
                              {},
                              [] { return 0; },
                              {},
                              [this] { ++m_RecentChanges; }};
};

} // namespace

TEST_F(CommandsTest, AFailedOpenLeavesTheBoxesTheCurrentBoxAndTheTitle) {
    TFileCommands file(m_Context);
    const auto a = Recording("a.dat", 3), b = Recording("b.dat", 2);
    // Answers are taken in order: a.dat goes to Open, b.dat to Append.
    m_Ask.FileAnswers = {Q(a), Q(b)};
    file.Open();
    file.Append();
    // Box 0 is Trash, so index 1 makes A.DAT current. A failed open that moved the current box
    // would then show in the brackets.
    m_Session.Boxes().SetItemIndex(1);
    ASSERT_EQ(Boxes(), "Trash [A.DAT:3] B.DAT:2");
    // The file opened last comes first.
    EXPECT_EQ(m_Settings.RecentFiles, (std::vector<std::string>{b.string(), a.string()}));
    EXPECT_EQ(m_RecentChanges, 2);

    // A truncated file not repaired, a file that is gone, a cancelled dialog: nothing changes.
    m_Ask.Asked.clear();
    // The three bytes after two records make cut.dat a truncated file. The null QString stands for
    // a cancelled dialog. Of the message answers, mbNo declines the repair and mbOK closes the
    // error about gone.dat.
    m_Ask.FileAnswers = {Q(Recording("cut.dat", 2, "xyz")), Q(m_Dir / "gone.dat"), QString()};
    m_Ask.MessageAnswers = {mbNo, mbOK};
    file.Open();
    file.Open();
    file.Open();
    EXPECT_EQ(Boxes(), "Trash [A.DAT:3] B.DAT:2");
    EXPECT_EQ(m_Session.Boxes().Title(), a.string());
    EXPECT_EQ(m_Settings.RecentFiles.size(), 2u);
    // An ASSERT, since the lines below index the list and must not run past its end.
    ASSERT_EQ(m_Ask.Asked.size(), 5u); // open, repair?, open, the error, open (cancelled)
    EXPECT_EQ(m_Ask.Asked[1].Text, QString::fromLatin1(kTryRepairText.data()));
    EXPECT_NE(m_Ask.Asked[3].Text.indexOf("gone.dat"), -1);
    EXPECT_EQ(m_Ask.Asked[3].Style, TMsgStyle::Error);
}

TEST_F(CommandsTest, OpeningOverResultsAsksBeforeDiscardingThem) {
    TFileCommands file(m_Context);
    TBlocksCommands blocks(m_Context);
    TCommandTable table;
    blocks.AddTo(table);
    const auto a = Recording("a.dat", 3), b = Recording("b.dat", 2);
    // OpenFiles takes the paths directly, so no file dialog is recorded and any entry in Asked
    // would be a question about discarding.
    file.OpenFiles({Q(a)});
    // Opening over boxes as they were read asks nothing.
    file.OpenFiles({Q(b)});
    EXPECT_TRUE(m_Ask.Asked.empty());
    ASSERT_TRUE(table.Enabled(TCommand::BlocksAverage));
    // The average goes into a new box, which becomes current. That result is the work the next
    // open would lose.
    table.Run(TCommand::BlocksAverage);
    EXPECT_EQ(Boxes(), "Trash B.DAT:2 [AVG B.DAT:1]");
    EXPECT_EQ(m_Status.back(), "2 blocks averaged in AVG B.DAT");

    m_Ask.MessageAnswers = {mbNo};
    file.OpenFiles({Q(a)});
    // Asked is not cleared in this test, so a size of 1 also shows that averaging asked nothing.
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0].Text, QString::fromLatin1(kDiscardWorkText.data()));
    EXPECT_EQ(m_Ask.Asked[0].Style, TMsgStyle::Confirmation);
    EXPECT_EQ(m_Ask.Asked[0].Buttons, mbYes | mbNo);
    EXPECT_EQ(Boxes(), "Trash B.DAT:2 [AVG B.DAT:1]");

    m_Ask.MessageAnswers = {mbYes};
    file.OpenFiles({Q(a)});
    // After Yes the whole set is replaced: both B.DAT and its average are gone.
    EXPECT_EQ(Boxes(), "Trash [A.DAT:3]");
    EXPECT_EQ(m_Session.Boxes().Title(), a.string());
}

TEST_F(CommandsTest, RenameBoxCutsTheNameAndLeavesTrashAlone) {
    TEditCommands edit(m_Context);
    // A new session has Trash as its current box, and the command returns before it asks for a
    // name.
    edit.RenameBox(); // "Trash"
    EXPECT_TRUE(m_Ask.Asked.empty());
    m_Session.Boxes().NewBox();
    // The first answer is longer than a name may be and is cut to its first 12 characters, "A much
    // longe". The null one cancels the second call.
    m_Ask.InputAnswers = {"A much longer box name", QString()};
    edit.RenameBox();
    ASSERT_EQ(m_Ask.Asked.size(), 1u);
    EXPECT_EQ(m_Ask.Asked[0].Kind, "input");
    EXPECT_EQ(m_Ask.Asked[0].Text, "");
    EXPECT_EQ(Boxes(), "Trash [A much longe]");
    edit.RenameBox(); // cancelled
    EXPECT_EQ(Boxes(), "Trash [A much longe]");
}

TEST_F(CommandsTest, TheBlocksMenuWaitsForBlocksABlockAndAReference) {
    TBlocksCommands blocks(m_Context);
    TCommandTable table;
    blocks.AddTo(table);
    const TCommand all[] = {TCommand::BlocksAverage, TCommand::BlocksAverageSD,
                            TCommand::BlocksSubtractBaseline, TCommand::BlocksSetReference,
                            TCommand::BlocksSubtractReference};
    for (TCommand c : all) EXPECT_FALSE(table.Enabled(c));
    table.Run(TCommand::BlocksAverage); // cannot run: nothing happens
    EXPECT_EQ(Boxes(), "[Trash]");
    // The boxes are filled through the session, without a file command. This also gives a current
    // block, block 1, which the reference is then taken from.
    m_Session.Boxes().Open(Recording("a.dat", 2), {});
    EXPECT_TRUE(table.Enabled(TCommand::BlocksSetReference));
    EXPECT_FALSE(table.Enabled(TCommand::BlocksSubtractReference));
    table.Run(TCommand::BlocksSetReference);
    EXPECT_EQ(m_Status.back(), "Reference: block 1 of A.DAT");
    EXPECT_TRUE(table.Enabled(TCommand::BlocksSubtractReference));
}

TEST_F(CommandsTest, TheExportTargetStepProposesAskAndChecksXBeforeWriting) {
    TExportCommands exports(m_Context);
    m_Session.Boxes().NewBox();
    // The slashes would name subfolders if they reached the file name unchanged.
    m_Session.RenameCurrent("a/b/cd");
    TFileRequest request;
    request.InitialDir = Q(m_Dir.Path());
    // Cancelled: nothing, and the status says so.
    m_Ask.FileAnswers = {QString()};
    EXPECT_FALSE(exports.AskTarget(request, "-f", "dat", true));
    EXPECT_EQ(m_Status.back(), kExportCancelledText);
    // A "/" in the box's name stays in the export folder.
    EXPECT_EQ(m_Ask.Asked.back().Request.FileName, Q(m_Dir.Path()) + "/a_b_cd-f.dat");
    EXPECT_TRUE(m_Ask.Asked.back().Request.OverwritePrompt);

    // X is the text typed for the question, Ok tells whether a target is expected, and Value is
    // compared only when Ok is true.
    struct TCase {
        QString X;
        bool Ok;
        double Value;
    };
    const TCase cases[] = {{QString(), true, 3000.0}, // Cancel means 3000
                           {"1500", true, 1500.0},
                           {"abc", false, 0.0},
                           {"0", false, 0.0}};
    for (const TCase& c : cases) {
        // Both answers are queued anew in each pass, because AskTarget asks for the file first and
        // then for X.
        m_Ask.FileAnswers = {Q(m_Dir / "out.dat")};
        m_Ask.InputAnswers = {c.X};
        // A bad X throws, whereas a cancelled file dialog gives an empty result. "0" reads as a
        // number but is refused all the same.
        if (!c.Ok) {
            EXPECT_ANY_THROW(exports.AskTarget(request, "-f", "dat", true)) << c.X.toStdString();
            continue;
        }
        const auto target = exports.AskTarget(request, "-f", "dat", true);
        ASSERT_TRUE(target) << c.X.toStdString();
        EXPECT_EQ(target->X, c.Value);
        EXPECT_EQ(target->File, m_Dir / "out.dat");
    }
    // Holds after the accepted cases too: this step only settles the name and X, and creates no
    // file.
    EXPECT_FALSE(std::filesystem::exists(m_Dir / "out.dat"));
}
