// THelpWindow: the help pages, their topics and the search over them.
#include "gui/base/THelpWindow.h"

#include <QApplication>

#include "gui/base/ProgramResources.h"
#include "gui/base/ScreenFit.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kHelpRoot = QStringLiteral("qrc:/help/");
// The help window's size when it fits the screen, pixels.
constexpr QSize kHelpSize(820, 600);

// The plain text of a page, for the search.
QString PageText(const QString& page) {
    InitProgramResources();
    QFile file(QStringLiteral(":/help/") + page);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    return document.toPlainText();
}

} // namespace

const std::vector<THelpTopic>& THelpWindow::Topics() {
    static const std::vector<THelpTopic> topics{
        {QStringLiteral("index.html"), QStringLiteral("Contents"), 0},
        {QStringLiteral("main.html"), QStringLiteral("The main window"), 1},
        {QStringLiteral("file.html"), QStringLiteral("The File menu"), 2},
        {QStringLiteral("edit.html"), QStringLiteral("The Edit menu"), 3},
        {QStringLiteral("view.html"), QStringLiteral("The View menu and the four views"), 4},
        {QStringLiteral("export.html"), QStringLiteral("The Export menu"), 5},
        {QStringLiteral("tools.html"), QStringLiteral("The Tools menu and the Options"), 6},
        {QStringLiteral("plots.html"), QStringLiteral("Plot windows and the Open Multiplay window"),
         7},
        {QStringLiteral("about.html"), QStringLiteral("About Tervako"), 8},
        {QStringLiteral("frames.html"), QStringLiteral("Frames and measurements"), 9},
        {QStringLiteral("sweep.html"), QStringLiteral("The sweep window"), 10},
        {QStringLiteral("formats.html"), QStringLiteral("File formats"), 0},
        {QStringLiteral("batch.html"), QStringLiteral("The batch tool tervako-batch"), 0},
        {QStringLiteral("events.html"), QStringLiteral("Events: spikes and spontaneous events"),
         11},
    };
    return topics;
}

QUrl THelpWindow::ContentsUrl() {
    return QUrl(kHelpRoot + Topics().front().Page);
}

QUrl THelpWindow::TopicUrl(int contextNumber) {
    if (contextNumber > 0)
        for (const auto& topic : Topics())
            if (topic.Context == contextNumber) return QUrl(kHelpRoot + topic.Page);
    return ContentsUrl();
}

QStringList THelpWindow::Search(const QString& words) {
    const QStringList wanted = words.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList found;
    if (wanted.isEmpty()) return found;
    static const QStringList texts = [] {
        QStringList all;
        for (const auto& topic : Topics())
            all << topic.Title + QLatin1Char('\n') + PageText(topic.Page);
        return all;
    }();
    for (std::size_t i = 0; i < Topics().size(); ++i) {
        const QString& text = texts[static_cast<qsizetype>(i)];
        const bool all = std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) {
            return text.contains(w, Qt::CaseInsensitive);
        });
        if (all) found << Topics()[i].Title;
    }
    return found;
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    InitProgramResources();
    setWindowTitle(QStringLiteral("Tervako Help"));
    setWindowIcon(ProgramIcon());
    resize(kHelpSize);

    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    SearchEdit = new QLineEdit(this);
    SearchEdit->setPlaceholderText(QStringLiteral("Search for Help On..."));
    SearchEdit->setClearButtonEnabled(true);
    SearchResults = new QListWidget(this);
    Browser = new QTextBrowser(this);
    Browser->setOpenExternalLinks(false);
    Browser->setOpenLinks(true);

    auto* side = new QWidget(this);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->addWidget(new QLabel(QStringLiteral("&Search for Help On:"), side));
    sideLayout->addWidget(SearchEdit);
    sideLayout->addWidget(SearchResults, 1);
    qobject_cast<QLabel*>(sideLayout->itemAt(0)->widget())->setBuddy(SearchEdit);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(side);
    splitter->addWidget(Browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 600});

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);

    connect(contents, &QPushButton::clicked, this, &THelpWindow::ShowContents);
    connect(back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
    connect(Browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    back->setEnabled(false);
    connect(SearchEdit, &QLineEdit::textChanged, this, &THelpWindow::RunSearch);
    connect(SearchResults, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        ShowUrl(QUrl(kHelpRoot + item->data(Qt::UserRole).toString()));
    });
    connect(SearchResults, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        ShowUrl(QUrl(kHelpRoot + item->data(Qt::UserRole).toString()));
    });

    ShowContents();
}

void THelpWindow::ShowUrl(const QUrl& url) {
    Browser->setSource(url);
    if (!SearchEdit->text().trimmed().isEmpty()) {
        // Marks the first hit of the search in the page, so that the reader sees why it came up.
        const QString first = SearchEdit->text().simplified().section(QLatin1Char(' '), 0, 0);
        Browser->moveCursor(QTextCursor::Start);
        Browser->find(first);
    }
}

void THelpWindow::ShowTopic(int contextNumber) {
    ShowUrl(TopicUrl(contextNumber));
}

void THelpWindow::ShowContents() {
    Browser->setSource(ContentsUrl());
}

void THelpWindow::ShowSearch() {
    SearchEdit->clear();
    SearchEdit->setFocus();
}

QUrl THelpWindow::CurrentUrl() const {
    return Browser->source();
}

void THelpWindow::RunSearch() {
    SearchResults->clear();
    const QStringList titles = Search(SearchEdit->text());
    for (const auto& topic : Topics()) {
        if (!titles.contains(topic.Title)) continue;
        auto* item = new QListWidgetItem(topic.Title, SearchResults);
        item->setData(Qt::UserRole, topic.Page);
    }
}

namespace {
QPointer<THelpWindow> g_HelpWindow;
// The window has no parent (it stays when the window that asked for it closes), so it is
// released while the application object is still alive.
void ReleaseHelpWindow() {
    delete g_HelpWindow.data();
}
} // namespace

THelpWindow& HelpWindow() {
    if (!g_HelpWindow) {
        g_HelpWindow = new THelpWindow;
        qAddPostRoutine(ReleaseHelpWindow);
    }
    return *g_HelpWindow;
}

namespace {
void Raise(THelpWindow& window) {
    // From inside a modal dialog (the frames editor, Options) the help window must take input:
    // it joins the dialog's windows while the dialog is open, and goes with it when it closes.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &window && !modal->isAncestorOf(&window))
        window.setParent(modal, Qt::Window);
    // Opening, it comes onto the screen of the window that asks for it, at most as large as that
    // screen: the first time centred on it, later where the user left it. Its place is always
    // set, so that the window system does not choose one that reaches off the screen.
    const bool opening = !window.isVisible();
    if (opening) {
        const QWidget* asking = QApplication::activeWindow();
        const QRect area = asking && asking != &window ? ScreenAreaOf(asking->frameGeometry())
                                                       : ScreenAreaOf(window.frameGeometry());
        if (!area.isEmpty() &&
            (!window.testAttribute(Qt::WA_Moved) || !area.intersects(window.frameGeometry()))) {
            QRect frame(QPoint(0, 0), window.size().grownBy(kFrameReserve));
            frame.moveCenter(area.center());
            window.move(frame.topLeft());
        }
        FitOnScreen(&window, kHelpSize);
        window.move(window.pos()); // the place is the program's, not the window system's
    }
    window.show();
    if (opening) RefitWhenFramed(&window, kHelpSize);
    window.raise();
    window.activateWindow();
}
} // namespace

void ShowHelpTopic(int contextNumber) {
    THelpWindow& window = HelpWindow();
    window.ShowTopic(contextNumber);
    Raise(window);
}

void ShowHelpContents() {
    THelpWindow& window = HelpWindow();
    window.ShowContents();
    Raise(window);
}

void ShowHelpSearch() {
    THelpWindow& window = HelpWindow();
    Raise(window);
    window.ShowSearch();
}

void CloseHelpWindow() {
    if (g_HelpWindow) g_HelpWindow->close();
}
