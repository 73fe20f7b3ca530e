// The multi-file open dialog: building the chosen list, list files, folders and filters, and the
// description of a clicked file.
#include "gui/controls/TMultiOpenDialog.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TQuestions.h"
#include "gui/controls/TMFODlgForm.h"
#include "support/TestFiles.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

// Readable failures; internal linkage, so that other test files may print QString their own way.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Captions and masks alternate, split by "|", and several masks of one caption are split by ";".
// That makes five pairs, and the tests pick them by their index in the combo box: 0 takes .dat and
// .dt, 2 takes .dt alone, 4 takes everything.
const QString kOskanFilter =
    "Oskan files (*.dat,*.dt)|*.dat;*.dt|Oskan dat files (*.dat)|*.dat|Oskan dt files "
    "(*.dt)|*.dt|Mirvel files (*.mvl)|*.mvl|All files (*.*)|*.*";

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// The old selection is cleared first, so exactly the given rows end up selected. Each row must
// exist, because item() gives null for a row out of range.
void SelectRows(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
}

void ClickRow(QListWidget* list, int row) {
    // The rectangle is in viewport coordinates, and the viewport is the widget that gets the mouse
    // events, so the click goes there and not to the list itself. The form has to be shown and the
    // row in sight.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// A double click as the user makes it: a press and release, then the second press.
void DoubleClickRow(QListWidget* list, int row) {
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A folder with three recordings in mixed case, a text file, a file without a dot and a subfolder.
class MultiOpen : public ::testing::Test {
protected:
    // The files are empty because most tests need just their names. Tests that look at content
    // write their own files next to these, which then show up in the listing as well.
    void SetUp() override {
        for (const char* name : {"a.dat", "B.DAT", "c.dt", "notes.txt", "README"})
            WriteFileBytes(m_Dir / name, "");
        std::filesystem::create_directory(m_Dir / "Sub");
        WriteFileBytes(m_Dir / "Sub" / "d.dat", "");
        m_Dialog.Filter = kOskanFilter;
        m_Dialog.SetInitialDir(Q(m_Dir.Path()));
    }
    // Runs the dialog; body drives the shown window and returns the way it is closed.
    bool Run(const std::function<int(TMFODlgForm&)>& body) {
        // The runner takes the place of the modal loop: Execute hands it the form and treats the
        // returned number as the dialog's result. It holds body by reference, which works because
        // Execute calls it before Run returns.
        m_Dialog.Runner = [&](TMFODlgForm& form) {
            // The form is shown without an event loop of its own. Body then drives it step by
            // step, and the simulated mouse clicks need a window that is laid out.
            form.show();
            return body(form);
        };
        return m_Dialog.Execute();
    }
    QString P(const char* name) const { return Q(m_Dir / name); }

    TTempDir m_Dir;
    TMultiOpenDialog m_Dialog;
    TScriptedQuestions m_Questions;
    // The scope takes the address of m_Questions, so it has to be declared after it. Members are
    // destroyed in reverse order, so the scope ends before the questions it points to. Meanwhile
    // each question lands in Asked, and file questions take their replies from FileAnswers in
    // order.
    TQuestionsScope m_Scope{&m_Questions};
};

} // namespace

TEST_F(MultiOpen, WindowCaptionsAndFirstFilter) {
    Run([&](TMFODlgForm& form) {
        EXPECT_EQ(form.windowTitle(), "Multiplay File Open");
        EXPECT_EQ(form.CurDir->title(), "Current Directory:");
        EXPECT_EQ(form.BtnAddOne->text(), "&Add");
        EXPECT_EQ(form.BtnRemoveOne->text(), "&Remove");
        EXPECT_EQ(form.BtnAddAll->text(), "A&dd All");
        EXPECT_EQ(form.BtnRemoveAll->text(), "R&emove All");
        EXPECT_EQ(form.BtnFileSave->text(), "&Save to File");
        EXPECT_EQ(form.BtnFileLoad->text(), "&Load from File");
        EXPECT_EQ(form.BtnOk->text(), "&Ok");
        EXPECT_EQ(form.BtnCancel->text(), "&Cancel");
        EXPECT_EQ(form.BtnHelp->text(), "&Help");
        EXPECT_TRUE(form.BtnOk->isDefault());
        EXPECT_EQ(form.FCB->count(), 5);
        EXPECT_EQ(form.FCB->currentText(), "Oskan files (*.dat,*.dt)");
        // Masks match without regard to case; the list is sorted by name.
        EXPECT_EQ(Items(form.FLB), QStringList({"a.dat", "B.DAT", "c.dt"}));
        EXPECT_EQ(form.Folder(), Q(m_Dir.Path()));
        // Just the label is in lower case. Folder() keeps the case of the path, which matters on
        // file systems that tell the two apart.
        EXPECT_EQ(form.CDLabel->text(), Q(m_Dir.Path()).toLower());
        return int(QDialog::Rejected);
    });
    // The first run had no title set and showed the built-in caption. A title of one's own
    // replaces it from the next run on.
    m_Dialog.Title = "Pick";
    Run([&](TMFODlgForm& form) {
        EXPECT_EQ(form.windowTitle(), "Pick");
        return int(QDialog::Rejected);
    });
}

// The number is set on the dialog before the run, and the form's Help button must use it. The help
// window is shared, so the test closes it before leaving.
TEST_F(MultiOpen, HelpShowsTheDialogsTopic) {
    m_Dialog.HelpContext = 9;
    Run([&](TMFODlgForm& form) {
        form.BtnHelp->click();
        EXPECT_TRUE(HelpWindow().isVisible());
        EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::TopicUrl(9));
        HelpWindow().close();
        return int(QDialog::Rejected);
    });
}

TEST_F(MultiOpen, FiltersAndFolders) {
    Run([&](TMFODlgForm& form) {
        // Choosing a filter lists the folder again at once, without any further call.
        form.FCB->setCurrentIndex(2); // *.dt
        EXPECT_EQ(Items(form.FLB), QStringList({"c.dt"}));
        form.FCB->setCurrentIndex(4); // *.* takes names without a dot too
        EXPECT_EQ(Items(form.FLB), QStringList({"a.dat", "B.DAT", "c.dt", "notes.txt", "README"}));
        // The first filter is restored so that the step into the subfolder below is tested with
        // the usual masks.
        form.FCB->setCurrentIndex(0);

        // The folder list: the way down from the root, then the subfolder.
        const QString last = form.DLB->item(form.DLB->count() - 1)->text().trimmed();
        EXPECT_EQ(last, "Sub");
        EXPECT_EQ(form.DLB->item(0)->text(), "/");
        // The signal is raised directly because the platform decides which gesture activates an
        // item, a single or a double click.
        emit form.DLB->itemActivated(form.DLB->item(form.DLB->count() - 1));
        EXPECT_EQ(form.Folder(), P("Sub"));
        EXPECT_EQ(Items(form.FLB), QStringList({"d.dat"}));
        EXPECT_EQ(form.CDLabel->text(), P("Sub").toLower());
        // Nothing else in this run adds a file, so the d.dat in the final result comes from this
        // call.
        form.ButtonClick(3);
        // Where the system has no drives the combo box is empty and its index is -1, so both sides
        // are false. Where it has some, one of them must be current.
        EXPECT_EQ(form.DCB->currentIndex() >= 0, form.DCB->count() > 0);
        // A folder that cannot be opened is refused with false, and the form stays where it was.
        EXPECT_FALSE(form.SetFolder(P("missing")));
        EXPECT_EQ(form.Folder(), P("Sub"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(m_Dialog.Files(), QStringList({Q(m_Dir / "Sub" / "d.dat")}));
}

// The three ways of adding are chained in one run. Add of rows 2 and 0 gives a.dat, c.dt; Add All
// gives a.dat, B.DAT, c.dt; the double click on row 1 gives B.DAT. Together they make the six
// entries checked below.
TEST_F(MultiOpen, BuildingTheChosenList) {
    const bool ok = Run([&](TMFODlgForm& form) {
        SelectRows(form.FLB, {2, 0});
        form.BtnAddOne->click(); // in list order, whatever the order of selection
        form.BtnAddAll->click(); // duplicates are kept
        DoubleClickRow(form.FLB, 1);
        EXPECT_EQ(Items(form.LB), QStringList({P("a.dat"), P("c.dt"), P("a.dat"), P("B.DAT"),
                                               P("c.dt"), P("B.DAT")}));
        // Rows 0, 3 and 5 go, so rows 1, 2 and 4 stay: c.dt, a.dat, c.dt. Removing by row number
        // from the top down would fail here: once row 0 is gone, number 3 points at the old row 4.
        SelectRows(form.LB, {0, 3, 5});
        form.BtnRemoveOne->click();
        EXPECT_EQ(Items(form.LB), QStringList({P("c.dt"), P("a.dat"), P("c.dt")}));
        return int(QDialog::Accepted);
    });
    // The list is read from the dialog after the run, so it has to be carried over from the form
    // before that is gone.
    EXPECT_TRUE(ok);
    // Paths keep their case.
    EXPECT_EQ(m_Dialog.Files(), QStringList({P("c.dt"), P("a.dat"), P("c.dt")}));

    // Remove All, then Ok: nothing chosen is not a success; Cancel drops the list.
    EXPECT_FALSE(Run([&](TMFODlgForm& form) {
        EXPECT_EQ(form.LB->count(), 0); // every run starts with an empty list
        form.BtnAddAll->click();
        form.BtnRemoveAll->click();
        return int(QDialog::Accepted);
    }));
    // The three files of the first run must be gone too, and not stay behind when a later run
    // chooses nothing.
    EXPECT_TRUE(m_Dialog.Files().isEmpty());
    EXPECT_FALSE(Run([&](TMFODlgForm& form) {
        form.BtnAddAll->click();
        return int(QDialog::Rejected);
    }));
    EXPECT_TRUE(m_Dialog.Files().isEmpty());
}

// The list goes out to a file, is cleared, and comes back from the same file, so writer and reader
// are checked against each other. The exact bytes are compared afterwards, as two matching
// mistakes would cancel out.
TEST_F(MultiOpen, SaveAndLoadListFiles) {
    const auto lists = m_Dir / "lists";
    std::filesystem::create_directory(lists);
    m_Dialog.SetTextFilesDir(Q(m_Dir.Path()) + "/");
    EXPECT_EQ(m_Dialog.TextFilesDir(), Q(m_Dir.Path()));
    // The answers are used in order, the first for the save and the second for the load. The first
    // has no suffix, yet the load finds run1.txt, so the default suffix was added on the way.
    m_Questions.FileAnswers = {Q(lists / "run1"), Q(lists / "run1.txt")};
    Run([&](TMFODlgForm& form) {
        form.BtnAddAll->click();
        form.BtnFileSave->click();
        form.BtnRemoveAll->click();
        form.BtnFileLoad->click();
        EXPECT_EQ(Items(form.LB), QStringList({P("a.dat"), P("B.DAT"), P("c.dt")}));
        return int(QDialog::Accepted);
    });
    // The entries are indexed right below, so a wrong count has to end the test here.
    ASSERT_EQ(m_Questions.Asked.size(), 2u);
    const auto& save = m_Questions.Asked[0];
    EXPECT_EQ(save.Kind, "save");
    EXPECT_EQ(save.Text, "Save FileNames");
    EXPECT_EQ(save.Request.FileName, "*.txt");
    EXPECT_EQ(save.Request.DefaultSuffix, "txt");
    EXPECT_EQ(save.Request.Filters, QStringList({"Text files (*.txt)"}));
    EXPECT_EQ(save.Request.InitialDir, Q(m_Dir.Path()));
    EXPECT_TRUE(save.Request.OverwritePrompt);
    const auto& load = m_Questions.Asked[1];
    EXPECT_EQ(load.Kind, "open");
    EXPECT_EQ(load.Text, "Load FileNames");
    EXPECT_EQ(load.Request.InitialDir, Q(lists)); // the save moved TextFilesDir
    // One full path to a line, each ended by CR LF, the last one included, on every platform.
    EXPECT_EQ(ReadFileBytes(lists / "run1.txt"), (m_Dir / "a.dat").string() + "\r\n" +
                                                     (m_Dir / "B.DAT").string() + "\r\n" +
                                                     (m_Dir / "c.dt").string() + "\r\n");
    EXPECT_EQ(m_Dialog.Files(), QStringList({P("a.dat"), P("B.DAT"), P("c.dt")}));
    EXPECT_EQ(m_Dialog.ListFileName(), Q(lists / "run1.txt"));
    EXPECT_EQ(m_Dialog.TextFilesDir(), Q(lists));

    // The list file name stays from one run to the next until the list is edited ...
    Run([&](TMFODlgForm&) { return int(QDialog::Rejected); });
    EXPECT_EQ(m_Dialog.ListFileName(), Q(lists / "run1.txt"));
    Run([&](TMFODlgForm& form) {
        // Adding a file makes the list differ from what the list file holds, so the name no longer
        // fits and is cleared.
        DoubleClickRow(form.FLB, 0);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(m_Dialog.ListFileName(), "");
    // ... or a load is cancelled.
    m_Dialog.SetListFileName("x");
    // An empty answer stands for a file question that was cancelled.
    m_Questions.FileAnswers = {QString()};
    Run([&](TMFODlgForm& form) {
        form.BtnFileLoad->click();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(m_Dialog.ListFileName(), "");
}

// Loading copies the lines and checks nothing: a missing file, a relative path and an empty line
// all become entries.
TEST_F(MultiOpen, LoadKeepsEntriesAsTheyStand) {
    const auto list = m_Dir / "mixed.txt";
    // The first line ends in LF alone and the others in CR LF, and both count as line ends. The
    // byte 0x1A ends the text, so the path behind it is not loaded. In the literal, the slash also
    // ends the hex escape, since it is not a hex digit.
    WriteFileBytes(list, "/No/Such/File.DAT\n\r\nrelative.dt\r\n\x1a/after/end.dat\r\n");
    m_Questions.FileAnswers = {Q(list)};
    EXPECT_TRUE(Run([&](TMFODlgForm& form) {
        form.BtnFileLoad->click();
        return int(QDialog::Accepted);
    }));
    EXPECT_EQ(m_Dialog.Files(), QStringList({"/No/Such/File.DAT", "", "relative.dt"}));
}

TEST_F(MultiOpen, ListFileErrorsAreShownAndLoseNothing) {
    const auto list = m_Dir / "old.txt";
    WriteFileBytes(list, "old\r\n");
    // The load is given a file that does not exist and the save a folder that does not exist, so
    // both fail.
    m_Questions.FileAnswers = {Q(m_Dir / "missing.txt"), Q(m_Dir / "no" / "such" / "dir.txt")};
    Run([&](TMFODlgForm& form) {
        form.BtnAddAll->click();
        // The name is set after Add All because editing the list clears it. Set earlier, it could
        // not show that the failed load left it alone.
        m_Dialog.SetListFileName("kept");
        form.BtnFileLoad->click();
        // The three entries are still there, so a load must not empty the list before the file has
        // been read.
        EXPECT_EQ(form.LB->count(), 3);
        form.BtnFileSave->click();
        return int(QDialog::Rejected);
    });
    // Each failure adds two entries, the file question and then the message: open, message, save,
    // message. The messages are therefore at 1 and 3.
    ASSERT_EQ(m_Questions.Asked.size(), 4u);
    EXPECT_EQ(m_Questions.Asked[1].Kind, "message");
    EXPECT_EQ(m_Questions.Asked[1].Style, TMsgStyle::Error);
    EXPECT_THAT(m_Questions.Asked[1].Text.toStdString(), HasSubstr("missing.txt"));
    EXPECT_EQ(m_Dialog.ListFileName(), "kept");
    EXPECT_EQ(m_Questions.Asked[3].Kind, "message");
    EXPECT_THAT(m_Questions.Asked[3].Text.toStdString(), HasSubstr("dir.txt"));
    // Neither failed attempt moves the folder for list files, which was never set in this test.
    EXPECT_EQ(m_Dialog.TextFilesDir(), "");
}

// Each click replaces the description, so the order of clicks matters: several checks show that
// nothing is left over from the file clicked before.
TEST_F(MultiOpen, DescribesTheClickedFile) {
    TOskanRecord record;
    WriteRecords(m_Dir / "two.dat", {record, record});
    WriteFileBytes(m_Dir / "ten.dat", "0123456789");
    // A small but complete ATF recording: version line, one header line and two columns, the
    // header with the comment, the column titles and one row of data.
    WriteFileBytes(
        m_Dir / "noted.atf",
        "ATF\t1.0\n1\t2\n\"Comment=cell 3, drug on\"\n\"Time (s)\"\t\"IN 0 (pA)\"\n0\t1\n");
    WriteFileBytes(m_Dir / "wave.dat", ReadFileBytes(SampleRecording("test_singleFP.dat")));
    m_Dialog.OnFileSelection = TMultiOpenDialog::DataFileDescriber();
    QObject* sender = nullptr;
    Run([&](TMFODlgForm& form) -> int {
        const QStringList files = Items(form.FLB);
        // noted.atf is in the folder but not in this list, because the first filter takes .dat and
        // .dt alone. That is why it is put into the chosen list by hand below.
        EXPECT_EQ(files, QStringList({"a.dat", "B.DAT", "c.dt", "ten.dat", "two.dat", "wave.dat"}));
        ClickRow(form.FLB, 0);
        EXPECT_EQ(form.FileInfoLabel->text(), "Wrong format or file corrupted"); // empty
        ClickRow(form.FLB, 3);
        EXPECT_EQ(form.FileInfoLabel->text(), "Wrong format or file corrupted");
        ClickRow(form.FLB, 4);
        EXPECT_EQ(form.FileInfoLabel->text(), "File contains 2 blocks");
        // A .dat file that is a bundle, by its content.
        ClickRow(form.FLB, 5);
        EXPECT_EQ(form.FileInfoLabel->text(), "HEKA 2x90.3, 1 series, 50 sweeps");

        // The chosen list can hold names of files that do not exist, for example from a loaded
        // list file. Clicking there describes the file just as clicking in the folder list does.
        form.LB->addItem(P("gone.dat"));
        ClickRow(form.LB, 0);
        EXPECT_EQ(form.FileInfoLabel->text(), "File not exists");
        EXPECT_EQ(form.FileDetailsLabel->text(), "");
        // A recording's comment on the line below its description.
        form.LB->addItem(P("noted.atf"));
        ClickRow(form.LB, 1);
        EXPECT_EQ(form.FileInfoLabel->text(), "ATF 1.0, 1 channel, 1 sweep");
        EXPECT_EQ(form.FileDetailsLabel->text(), "Comment: cell 3, drug on");
        // Going back to a file without a comment has to clear the line that noted.atf filled.
        ClickRow(form.LB, 0);
        EXPECT_EQ(form.FileDetailsLabel->text(), "");

        QString seen;
        // The handler gets the form as sender, not the list that was clicked, and the full path of
        // the file. The info text arrives empty, and as this handler leaves it so, the label must
        // become empty too.
        m_Dialog.OnFileSelection = [&](QObject* s, const QString& name, QString& info) {
            sender = s;
            seen = name;
            EXPECT_TRUE(info.isEmpty());
        };
        ClickRow(form.FLB, 1);
        EXPECT_EQ(seen, P("B.DAT"));
        EXPECT_EQ(sender, &form);
        EXPECT_EQ(form.FileInfoLabel->text(), "");
        // Without a handler a click still clears the label. The planted "stale" text would
        // otherwise be taken for the new file's description.
        m_Dialog.OnFileSelection = nullptr;
        form.FileInfoLabel->setText("stale");
        ClickRow(form.FLB, 0);
        EXPECT_EQ(form.FileInfoLabel->text(), "");
        return int(QDialog::Rejected);
    });
}

TEST(MultiOpenDialog, FoldersDropOneTrailingSeparator) {
    struct Case {
        QString in, out;
    };
    // The root keeps its only separator, and of two trailing ones just one goes, so "/a//" becomes
    // "/a/". Each case gets a new dialog, so nothing carries over from the one before.
    for (const Case& c : std::vector<Case>{
             {"/data/", "/data"}, {"/data", "/data"}, {"/", "/"}, {"", ""}, {"/a//", "/a/"}}) {
        TMultiOpenDialog dialog;
        dialog.SetInitialDir(c.in);
        dialog.SetTextFilesDir(c.in);
        EXPECT_EQ(dialog.InitialDir(), c.out) << c.in.toStdString();
        EXPECT_EQ(dialog.TextFilesDir(), c.out) << c.in.toStdString();
    }
}

TEST(MultiOpenDialog, FolderThatCannotBeShownFallsBackToTheRoot) {
    TMultiOpenDialog dialog;
    dialog.SetInitialDir("/no/such/folder/anywhere");
    QString shown;
    dialog.Runner = [&](TMFODlgForm& form) {
        // The folder is copied out because the form can be asked just during the run. The root
        // already ends in a separator, which is the case where joining folder and name needs care.
        shown = form.Folder();
        EXPECT_EQ(form.FullPath("x.dat"), "/x.dat"); // no second separator after the root
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown, "/");
}
