// The help window: every help context number has its page, the pages link to pages that exist,
// the search finds topics by their words; the About box and the program icon.
#include "gui/base/THelpWindow.h"
#include "app/TAboutBox.h"
#include "core/base/ProgramVersion.h"
#include "core/datafiles/FileFormats.h"
#include "gui/base/ProgramResources.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

// Checks the help window, the About box and the program icon, reading the real help pages from the
// program's resources. PageOf cuts a URL down to its file name and ReadPage loads the HTML behind
// that name, so a test can go from a context number or a link to the page text. The first tests
// use the static functions of THelpWindow; the later ones drive live windows, both a local one and
// the shared one that HelpWindow() returns. PrintTo lets GoogleTest print a QString as readable
// text when a check fails.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {
QString PageOf(const QUrl& url) {
    return url.fileName();
}

// Gives an empty string both for a page that cannot be opened and for a page with no text, so one
// isEmpty() check covers both cases. The resources are initialised first because the ":/help/"
// path is looked up in them.
QString ReadPage(const QString& page) {
    InitProgramResources();
    QFile file(":/help/" + page);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

TEST(THelpWindow, EveryContextNumberHasItsOwnPage) {
    // 1 main window, 2 File, 3 Edit, 4 View, 5 Export, 6 Tools, 7 plots and Open Multiplay,
    // 8 About, 9 frames, 10 the sweep window, 11 the events.
    std::set<QString> pages;
    for (int context = 1; context <= 11; ++context) {
        const QUrl url = THelpWindow::TopicUrl(context);
        // Unknown numbers fall back to the contents page, so a context that lost its topic shows
        // up here.
        EXPECT_NE(url, THelpWindow::ContentsUrl()) << context;
        EXPECT_FALSE(ReadPage(PageOf(url)).isEmpty()) << context;
        pages.insert(PageOf(url));
    }
    // The set drops duplicates: two contexts sharing a page would leave 10 or fewer.
    EXPECT_EQ(pages.size(), 11u);
    EXPECT_EQ(PageOf(THelpWindow::TopicUrl(7)), "plots.html");
    EXPECT_THAT(ReadPage("plots.html").toStdString(), ::testing::HasSubstr("Multiplay File Open"));
    EXPECT_EQ(PageOf(THelpWindow::TopicUrl(10)), "sweep.html");
    EXPECT_EQ(PageOf(THelpWindow::TopicUrl(11)), "events.html");
    for (int other : {0, -1, 12, 99})
        EXPECT_EQ(THelpWindow::TopicUrl(other), THelpWindow::ContentsUrl());
}

TEST(THelpWindow, PagesLinkOnlyToPagesThatExist) {
    // Capture 1 is the target up to any '#': "frames.html#top" gives "frames.html", and "#top"
    // gives an empty string.
    const QRegularExpression link(R"re(href="([^"#]*)(#[^"]*)?")re");
    for (const auto& topic : THelpWindow::Topics()) {
        const QString html = ReadPage(topic.Page);
        // Stops the test here, since an empty page has no links and the loop below would pass
        // without checking any.
        ASSERT_FALSE(html.isEmpty()) << topic.Page.toStdString();
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // A link to a place within the same page has no file to look up.
            if (target.isEmpty()) continue;
            EXPECT_FALSE(ReadPage(target).isEmpty())
                << topic.Page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST(THelpWindow, SearchFindsTopicsHoldingEveryWord) {
    EXPECT_THAT(THelpWindow::Search("MinInMax"),
                ::testing::Contains(QString("Frames and measurements")));
    // Written in lower case on purpose: the page spells it "MinLatency", so the search has to
    // ignore case.
    EXPECT_THAT(THelpWindow::Search("minlatency"),
                ::testing::Contains(QString("Frames and measurements")));
    // 1082 alone does occur in a page, as the next search shows, so one missing word must be
    // enough to rule a topic out.
    const QStringList both = THelpWindow::Search("1082 Real48");
    EXPECT_TRUE(both.isEmpty()) << both.join(", ").toStdString(); // no page says Real48
    // The double space must not produce an extra, empty word.
    const QStringList record = THelpWindow::Search("1082  scale");
    EXPECT_THAT(record, ::testing::Contains(QString("File formats")));
    EXPECT_FALSE(record.contains("The Edit menu"));
    EXPECT_THAT(THelpWindow::Search("Clements deconvolution"),
                ::testing::ElementsAre(QString("Events: spikes and spontaneous events")));
    // With no words to look for, every topic would trivially hold them all; the search has to
    // return none instead.
    EXPECT_TRUE(THelpWindow::Search("").isEmpty());
    EXPECT_TRUE(THelpWindow::Search("   ").isEmpty());
    EXPECT_TRUE(THelpWindow::Search("zzqqxx").isEmpty());
}

TEST(THelpWindow, ShowsTopicsContentsAndSearchResults) {
    THelpWindow window;
    EXPECT_EQ(window.CurrentUrl(), THelpWindow::ContentsUrl());
    window.ShowTopic(9);
    EXPECT_EQ(PageOf(window.CurrentUrl()), "frames.html");
    EXPECT_THAT(window.Browser->toPlainText().toStdString(), ::testing::HasSubstr("MinLatency"));
    window.ShowContents();
    EXPECT_EQ(window.CurrentUrl(), THelpWindow::ContentsUrl());

    // Setting the text is enough to fill the list at once; no event loop runs before the results
    // are read.
    window.SearchEdit->setText("Trash");
    ASSERT_GT(window.SearchResults->count(), 0);
    QStringList titles;
    for (int i = 0; i < window.SearchResults->count(); ++i)
        titles << window.SearchResults->item(i)->text();
    EXPECT_TRUE(titles.contains("The Edit menu"));
    // Emits the list's own signal to act as the user activating the entry.
    emit window.SearchResults->itemActivated(
        window.SearchResults->item(titles.indexOf("The Edit menu")));
    EXPECT_EQ(PageOf(window.CurrentUrl()), "edit.html");

    window.ShowSearch();
    EXPECT_TRUE(window.SearchEdit->text().isEmpty());
    EXPECT_EQ(window.SearchResults->count(), 0);

    // The free functions act on the shared window, not on the local one above.
    ShowHelpTopic(5);
    EXPECT_TRUE(HelpWindow().isVisible());
    EXPECT_EQ(PageOf(HelpWindow().CurrentUrl()), "export.html");
    ShowHelpContents();
    EXPECT_EQ(HelpWindow().CurrentUrl(), THelpWindow::ContentsUrl());
    HelpWindow().close();
}

TEST(TAboutBox, CaptionsSizeAndIcon) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_EQ(box.size(), QSize(296, 237));
    EXPECT_EQ(box.ProductName->text(), "Tervako");
    EXPECT_TRUE(box.ProductName->font().bold() && box.ProductName->font().italic() &&
                box.ProductName->font().underline());
    EXPECT_EQ(box.ProductName->font().pixelSize(), 16);
    // The version that --version prints.
    EXPECT_EQ(box.Version->text().toStdString(), "Version " + VersionText().substr(8));
    EXPECT_TRUE(box.Version->font().bold());
    EXPECT_EQ(box.Licence->text(), "Free software,\nMIT License");
    // Inside the panel, clear of the icon and of the text at the bottom.
    EXPECT_GE(box.Licence->x(), box.ProgramIcon->geometry().right());
    EXPECT_LE(box.Licence->geometry().bottom(), box.Comments->y());
    // The formats it reads, from the table of formats.
    EXPECT_EQ(box.Comments->text().toStdString(),
              "This product designed for calculations and exporting data from " +
                  FormatNamesText() + " files");
    // The check above builds its expected text from FormatNamesText() too, so this one pins actual
    // format names.
    EXPECT_THAT(box.Comments->text().toStdString(), ::testing::HasSubstr("Oskan, ABF"));
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_EQ(box.OKButton->text(), "&Ok");
    EXPECT_EQ(box.ProgramIcon->pixmap().size(), QSize(117, 121));

    // Shown without exec(), so the click is handled directly and the result can be read right
    // after it.
    box.show();
    box.OKButton->click();
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
}

TEST(TAboutBox, ProgramIconIsDrawn) {
    const QImage image = ProgramPixmap({64, 64}).toImage();
    // The frame of the icon is dark blue, the middle pane white with a red curve through it.
    EXPECT_EQ(image.pixelColor(2, 32).blue() > 100 && image.pixelColor(2, 32).red() < 80, true);
    int red = 0;
    // Counts red pixels in the central 16 by 16 square, so the curve may shift a little without
    // failing the test.
    for (int y = 24; y < 40; ++y)
        for (int x = 24; x < 40; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
        }
    EXPECT_GT(red, 5);
    const QIcon icon = ProgramIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_THAT(icon.availableSizes(), ::testing::Contains(QSize(32, 32)));
}

// Help asked for from inside a modal dialog joins the dialog's windows, so that it takes input
// while the dialog is open.
TEST(THelpWindow, OpensAmongTheWindowsOfAModalDialog) {
    QDialog dialog;
    QWidget* parentSeen = nullptr;
    bool visible = false;
    // The zero timer fires only once exec() below runs its event loop, so the help is requested
    // while the dialog is modal.
    QTimer::singleShot(0, [&] {
        ShowHelpTopic(9);
        // Parent and visibility are recorded now, because the checks run after the dialog has
        // closed.
        parentSeen = HelpWindow().parentWidget();
        visible = HelpWindow().isVisible();
        // Ends exec(); without it the test would wait forever.
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(parentSeen, &dialog);
    EXPECT_TRUE(visible);
}
