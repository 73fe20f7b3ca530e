// TMFODlgForm: the multi-file open window.
#include "gui/controls/TMFODlgForm.h"

#include "gui/base/FilePaths.h"

#include "core/controls/TListFile.h"
#include "gui/base/THelpWindow.h"
#include "gui/base/TQuestions.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

namespace {

// Lets the user browse folders and volumes, gather files into a list, and save or load that list
// as a text file. SetFolder and SetFilter set m_Folder and m_Masks, from which FillFolders,
// FillFiles and FillVolumes rebuild the browsing side. Chosen files are kept as paths in the item
// texts of LB, which ChosenFiles reads back, so that widget is itself the stored result. Changes
// made by hand emit ListFileNameChanged with an empty name, while a successful load emits the name
// of the file.
constexpr int kFormWidth = 492; // client area at the reference font, pixels
constexpr int kFormHeight = 336; // with a line below the description for the file's comment
// The layout below is drawn for a font 13 pixels high; larger desktop fonts scale it all.
constexpr double kReferenceFontHeight = 13.0;
// Folder items keep their full path under this role, because their visible text is indented and
// holds just the last part of the path.
constexpr int kPathRole = Qt::UserRole;

// The folder that holds file, as an absolute path.
QString FolderOf(const QString& file) {
    return QFileInfo(file).absolutePath();
}

} // namespace

TMFODlgForm::TMFODlgForm(const TMFODlgSettings& settings, QWidget* parent)
    : QDialog(parent), m_Settings(settings) {
    setWindowTitle(QStringLiteral("Multiplay File Open"));
    // Never below 1, so a small font keeps the drawn layout; a font 26 pixels high gives 2 and a
    // window of 984 x 672.
    const double f = std::max(1.0, fontMetrics().height() / kReferenceFontHeight);
    auto place = [f](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(qRound(left * f), qRound(top * f), qRound(width * f), qRound(height * f));
    };
    setFixedSize(qRound(kFormWidth * f), qRound(kFormHeight * f));

    CurDir = new QGroupBox(QStringLiteral("Current Directory:"), this);
    place(CurDir, 4, 4, 233, 37);
    CDLabel = new QLabel(CurDir);
    auto* curDirLayout = new QVBoxLayout(CurDir);
    curDirLayout->setContentsMargins(6, 0, 6, 2);
    curDirLayout->addWidget(CDLabel);

    FLB = new QListWidget(this);
    FLB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(FLB, 4, 44, 125, 130);
    DLB = new QListWidget(this);
    place(DLB, 4, 180, 125, 109);
    DCB = new QComboBox(this);
    place(DCB, 4, 292, 125, 22);

    auto button = [&](const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, this);
        // Without this, a focused push button in a dialog becomes the default one, and Enter would
        // press it instead of BtnOk.
        b->setAutoDefault(false);
        place(b, left, top, width, height);
        return b;
    };
    BtnAddOne = button(QStringLiteral("&Add"), 136, 52, 100, 26);
    BtnRemoveOne = button(QStringLiteral("&Remove"), 136, 80, 100, 26);
    BtnAddAll = button(QStringLiteral("A&dd All"), 136, 136, 100, 26);
    BtnRemoveAll = button(QStringLiteral("R&emove All"), 136, 164, 100, 26);
    BtnFileSave = button(QStringLiteral("&Save to File"), 136, 212, 100, 26);
    BtnFileLoad = button(QStringLiteral("&Load from File"), 136, 240, 100, 26);

    FCB = new QComboBox(this);
    place(FCB, 244, 12, 153, 24);
    LB = new QListWidget(this);
    LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    place(LB, 244, 40, 153, 253);

    BtnOk = button(QStringLiteral("&Ok"), 400, 48, 89, 25);
    BtnOk->setDefault(true);
    BtnCancel = button(QStringLiteral("&Cancel"), 400, 76, 89, 25);
    BtnHelp = button(QStringLiteral("&Help"), 400, 128, 89, 25);

    FileInfoLabel = new QLabel(this);
    // Starting at 180 with a width of 492 - 184 = 308, the label ends at 488, 4 pixels short of
    // the right edge.
    place(FileInfoLabel, 180, 298, kFormWidth - 184, 18);
    FileDetailsLabel = new QLabel(this);
    place(FileDetailsLabel, 4, 316, kFormWidth - 8, 18);

    // The numbers 1 to 4 must match the cases in ButtonClick.
    connect(BtnAddOne, &QPushButton::clicked, this, [this] { ButtonClick(1); });
    connect(BtnRemoveOne, &QPushButton::clicked, this, [this] { ButtonClick(2); });
    connect(BtnAddAll, &QPushButton::clicked, this, [this] { ButtonClick(3); });
    connect(BtnRemoveAll, &QPushButton::clicked, this, [this] { ButtonClick(4); });
    connect(BtnFileSave, &QPushButton::clicked, this, &TMFODlgForm::FileSave);
    connect(BtnFileLoad, &QPushButton::clicked, this, &TMFODlgForm::FileLoad);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(m_Settings.HelpContext); });

    connect(FLB, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        AppendChosen(FullPath(item->text()));
        EditedList();
    });
    connect(FLB, &QListWidget::itemClicked, this, [this] { Describe(FLB); });
    connect(LB, &QListWidget::itemClicked, this, [this] { Describe(LB); });
    // The path is taken out of the item before SetFolder runs, because FillFolders clears DLB and
    // deletes the item.
    connect(DLB, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetFolder(item->data(kPathRole).toString()); });
    // activated comes from a choice by the user, not from setCurrentIndex. If the volume cannot be
    // opened, FillVolumes puts the selection back on the volume of the folder still shown.
    connect(DCB, &QComboBox::activated, this, [this](int index) {
        if (!SetFolder(DCB->itemData(index).toString())) FillVolumes();
    });
    connect(FCB, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_Masks = index >= 0 ? FCB->itemData(index).toStringList() : QStringList();
        FillFiles();
    });

    FillVolumes();
}

TMFODlgForm::~TMFODlgForm() = default;

bool TMFODlgForm::SetFolder(const QString& dir) {
    if (dir.isEmpty()) return false;
    const QDir d(dir);
    // Refused before anything is changed, so after a failed call the old folder and its lists stay
    // on show.
    if (!d.exists() || !d.isReadable()) return false;
    m_Folder = QDir::cleanPath(d.absolutePath());
    // Only the label is shown in lower case; the paths taken into the list keep their case.
    CDLabel->setText(m_Folder.toLower());
    CDLabel->setToolTip(m_Folder);
    // These three work from m_Folder, so they must come after it has been set.
    FillFolders();
    FillFiles();
    FillVolumes();
    return true;
}

void TMFODlgForm::SetFilter(const QString& filter) {
    // The filter is a row of caption and mask pairs: "Text|*.txt;*.log|All|*.*" gives two entries,
    // the first with two masks. A last caption without masks is dropped by the loop's bound.
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Adding the first item would change the current index and run the FCB handler; with signals
    // blocked, the masks are set and the files listed once, at the end.
    const QSignalBlocker block(FCB);
    FCB->clear();
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        FCB->addItem(parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts));
    FCB->setCurrentIndex(FCB->count() > 0 ? 0 : -1);
    m_Masks = FCB->count() > 0 ? FCB->itemData(0).toStringList() : QStringList();
    FillFiles();
}

void TMFODlgForm::FillFiles() {
    FLB->clear();
    // SetFilter may be called before a folder is set; the list then just stays empty.
    if (m_Folder.isEmpty()) return;
    // As a wildcard "*.*" demands a dot, so it is turned into "*" to let in names such as
    // "README".
    QStringList masks;
    for (const QString& m : m_Masks)
        masks << (m.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : m.trimmed());
    // No masks at all means that every file is shown.
    if (masks.isEmpty()) masks << QStringLiteral("*");
    const QFileInfoList files =
        QDir(m_Folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    // QDir::match ignores case, so "*.txt" also takes "A.TXT".
    for (const QFileInfo& file : files)
        if (QDir::match(masks, file.fileName())) FLB->addItem(file.fileName());
}

void TMFODlgForm::FillFolders() {
    DLB->clear();
    // The way down from the root, one level of indent per folder, then the subfolders.
    QStringList way;
    // Climbs from the shown folder and prepends each step, so the root ends up first: /home/music
    // gives "/", "/home", "/home/music", indented by 0, 2 and 4 spaces. A failing cdUp also ends
    // the loop, which would otherwise not stop.
    for (QDir d(m_Folder);;) {
        way.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp()) break;
    }
    int depth = 0;
    for (const QString& path : way) {
        // The root has an empty fileName(), so it is shown by its path.
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, DLB);
        item->setData(kPathRole, path);
        ++depth;
    }
    // Must run before the subfolders are added, while the last row is still the shown folder.
    DLB->setCurrentRow(DLB->count() - 1);
    const QStringList subfolders =
        QDir(m_Folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& sub : subfolders) {
        // depth no longer grows here, so the subfolders share one indent, a level below their
        // parent.
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + sub, DLB);
        item->setData(kPathRole, FullPath(sub));
    }
}

void TMFODlgForm::FillVolumes() {
    const QSignalBlocker block(DCB);
    DCB->clear();
    QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    std::sort(volumes.begin(), volumes.end(), [](const QStorageInfo& a, const QStorageInfo& b) {
        return a.rootPath() < b.rootPath();
    });
    int current = -1;
    qsizetype longest = -1;
    for (const QStorageInfo& v : volumes) {
        if (!v.isValid() || !v.isReady()) continue;
        const QString root = v.rootPath();
        const QString name = v.displayName();
        DCB->addItem(name.isEmpty() || name == root
                         ? root
                         : root + QStringLiteral("  [") + name + QLatin1Char(']'),
                     root);
        // The volume of the shown folder is the one with the longest root that holds it.
        const bool holds = m_Folder == root || root == QLatin1String("/") ||
                           m_Folder.startsWith(root + QLatin1Char('/'));
        // Several volumes can hold the folder: for /mnt/data/x both "/" (length 1) and "/mnt/data"
        // (length 9) do, and the longer wins. The slash added in the test keeps /mnt/data2 from
        // counting as part of /mnt/data.
        if (holds && root.size() > longest) {
            longest = root.size();
            current = DCB->count() - 1;
        }
    }
    // Still -1 when no listed volume holds the folder, which leaves the box without a selection.
    DCB->setCurrentIndex(current);
}

QStringList TMFODlgForm::ChosenFiles() const {
    QStringList files;
    for (int i = 0; i < LB->count(); ++i) files << LB->item(i)->text();
    return files;
}

QString TMFODlgForm::FullPath(const QString& name) const {
    // A root already ends in a slash, so "/" and "a" give "/a" rather than "//a".
    return m_Folder.endsWith(QLatin1Char('/')) ? m_Folder + name
                                               : m_Folder + QLatin1Char('/') + name;
}

void TMFODlgForm::AppendChosen(const QString& path) {
    // Nothing looks for duplicates: a file added twice is listed twice.
    LB->addItem(path);
}

void TMFODlgForm::EditedList() {
    emit ListFileNameChanged(QString());
}

void TMFODlgForm::ButtonClick(int tag) {
    switch (tag) {
    case 1:
        for (int i = 0; i < FLB->count(); ++i)
            if (FLB->item(i)->isSelected()) AppendChosen(FullPath(FLB->item(i)->text()));
        break;
    case 2:
        // Runs backwards because taking a row moves the later ones up. takeItem hands over
        // ownership, hence the delete.
        for (int i = LB->count() - 1; i >= 0; --i)
            if (LB->item(i)->isSelected()) delete LB->takeItem(i);
        break;
    case 3:
        for (int i = 0; i < FLB->count(); ++i) AppendChosen(FullPath(FLB->item(i)->text()));
        break;
    case 4:
        LB->clear();
        break;
    default:
        // An unknown tag leaves without a signal; the four known ones emit it even when nothing
        // was selected.
        return;
    }
    EditedList();
}

void TMFODlgForm::Describe(QListWidget* list) {
    QString info;
    // Without a current item or a handler, info stays empty and both labels are cleared.
    const QListWidgetItem* item = list->currentItem();
    if (m_Settings.OnFileSelection && item) {
        // Files of the folder go out with their folder, so that the handler does not depend on
        // the current folder of the process.
        const QString name = list == FLB ? FullPath(item->text()) : item->text();
        m_Settings.OnFileSelection(this, name, info);
    }
    // Only the first line end splits the text: "A\nB" puts "A" in the upper label and "B" in the
    // lower one, and further lines stay with "B".
    const qsizetype end = info.indexOf(QLatin1Char('\n'));
    FileInfoLabel->setText(end < 0 ? info : info.left(end));
    FileDetailsLabel->setText(end < 0 ? QString() : info.mid(end + 1));
    FileDetailsLabel->setToolTip(FileDetailsLabel->text());
}

namespace {
TFileRequest ListFileRequest(const QString& title, const QString& dir, bool overwritePrompt) {
    TFileRequest request;
    request.Title = title;
    request.Filters = {QStringLiteral("Text files (*.txt)")};
    request.DefaultSuffix = QStringLiteral("txt");
    request.InitialDir = dir;
    request.FileName = QStringLiteral("*.txt");
    request.OverwritePrompt = overwritePrompt;
    return request;
}
} // namespace

void TMFODlgForm::FileSave() {
    TFileRequest request =
        ListFileRequest(QStringLiteral("Save FileNames"), m_Settings.TextFilesDir, true);
    if (!TQuestions::Current().SaveFile(this, request)) return;
    QString name = request.FileName;
    // The default suffix in the request is applied by the real dialog alone; a scripted answer
    // "list" arrives bare and becomes "list.txt" here.
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    std::vector<std::string> entries;
    for (const QString& e : ChosenFiles()) entries.push_back(ToPath(e));
    try {
        TListFile::Write(ToPath(name), entries);
    } catch (const std::exception& e) {
        TQuestions::Current().Message(this, QString::fromStdString(e.what()), TMsgStyle::Error,
                                      mbOK);
        // Leaves before SetTextFilesDir, so a failed save does not change the remembered folder.
        return;
    }
    SetTextFilesDir(FolderOf(name));
}

void TMFODlgForm::FileLoad() {
    TFileRequest request =
        ListFileRequest(QStringLiteral("Load FileNames"), m_Settings.TextFilesDir, false);
    if (!TQuestions::Current().OpenFile(this, request)) {
        emit ListFileNameChanged(QString());
        return;
    }
    // Made absolute so that the emitted name does not depend on the current folder of the process.
    const QString name = QFileInfo(request.FileName).absoluteFilePath();
    std::vector<std::string> entries;
    try {
        // Read into a local list first; LB is cleared only after this succeeds, so a file that
        // cannot be read leaves the chosen files alone.
        entries = TListFile::Read(ToPath(name));
    } catch (const std::exception& e) {
        TQuestions::Current().Message(this, QString::fromStdString(e.what()), TMsgStyle::Error,
                                      mbOK);
        return;
    }
    LB->clear();
    // Uses AppendChosen without EditedList, so no empty name is emitted for a loaded list.
    for (const auto& e : entries) AppendChosen(FromPath(e));
    SetTextFilesDir(FolderOf(name));
    // Emitted last, so a listener that calls ChosenFiles already gets the loaded entries.
    emit ListFileNameChanged(name);
}

void TMFODlgForm::SetTextFilesDir(const QString& dir) {
    // m_Settings is the window's own copy, so the next save or load starts in this folder, while
    // the owner learns of it only through the signal.
    m_Settings.TextFilesDir = dir;
    emit TextFilesDirChanged(dir);
}
