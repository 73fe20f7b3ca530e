// THelpWindow: the program's help, HTML pages from the resources in a browser, one topic per help
// context number, with a contents page and a search over all topics.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

// One page of the help.
struct THelpTopic {
    QString Page;  // file name under qrc:/help/, "main.html"
    QString Title; // shown in the search results, "The main window"
    int Context;   // its help context number, 0 for pages reached only through links and search
};

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);

    // Every page of the help, the contents page first.
    static const std::vector<THelpTopic>& Topics();
    // The page of a help context number (1 main window, 2 File, 3 Edit, 4 View, 5 Export,
    // 6 Tools, 7 plots and the multi-file open dialog, 8 About, 9 frames, 10 the sweep window);
    // the contents page for any other number.
    static QUrl TopicUrl(int contextNumber);
    static QUrl ContentsUrl();
    // The titles of the topics whose text holds every word of words (without regard to case), in
    // the order of Topics(); none for an empty search.
    static QStringList Search(const QString& words);

    void ShowTopic(int contextNumber);
    void ShowContents();
    // Starts a new search: the search field emptied and focused; the results follow the typing.
    void ShowSearch();

    // The page on show.
    QUrl CurrentUrl() const;

    QTextBrowser* Browser = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QListWidget* SearchResults = nullptr;

private:
    void RunSearch();
    void ShowUrl(const QUrl& url);
};

// The help window of the program, made on first use, shown and raised.
THelpWindow& HelpWindow();
// Shows the topic of a help context number (F1, the Help buttons of the dialogs).
void ShowHelpTopic(int contextNumber);
// Help > Contents.
void ShowHelpContents();
// Help > Search for Help On...
void ShowHelpSearch();
// Closes the help window if it is open (the program is ending).
void CloseHelpWindow();
