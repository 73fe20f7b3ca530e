// TMultiOpenDialog: runs the multi-file open window and keeps its results between runs.
#include "gui/controls/TMultiOpenDialog.h"

#include "gui/base/FilePaths.h"

#include "core/datafiles/FileInfo.h"
#include "gui/controls/TMFODlgForm.h"

#include <QDir>
#include <QFile>

// Runs one modal file-choosing window per Execute and keeps what outlives it. Settings go in by
// value before the window is made, the list file's name and folder come back through signals while
// it runs, and the chosen files are read once it closes.
TMultiOpenDialog::TMultiOpenDialog(QObject* parent) : QObject(parent) {}

TMultiOpenDialog::~TMultiOpenDialog() = default;

QString TMultiOpenDialog::DropTrailingSeparator(const QString& dir) {
    // The size test keeps the root "/" whole; "/data/" becomes "/data", and "/data//" only
    // "/data/".
    if (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) return dir.left(dir.size() - 1);
    return dir;
}

void TMultiOpenDialog::SetInitialDir(const QString& dir) {
    m_InitialDir = DropTrailingSeparator(dir);
}

void TMultiOpenDialog::SetTextFilesDir(const QString& dir) {
    m_TextFilesDir = DropTrailingSeparator(dir);
}

bool TMultiOpenDialog::Execute(QWidget* parent) {
    m_Files.clear();
    TMFODlgSettings settings;
    settings.HelpContext = HelpContext;
    settings.TextFilesDir = m_TextFilesDir;
    settings.OnFileSelection = [this](QObject* sender, const QString& fileName, QString& info) {
        if (OnFileSelection) OnFileSelection(sender, fileName, info);
    };
    TMFODlgForm form(settings, parent);
    // Connected before the window runs, so list file changes are kept even when the user then
    // cancels, unlike the chosen files.
    connect(&form, &TMFODlgForm::TextFilesDirChanged, this, &TMultiOpenDialog::SetTextFilesDir);
    connect(&form, &TMFODlgForm::ListFileNameChanged, this, &TMultiOpenDialog::SetListFileName);
    if (!Title.isEmpty()) form.setWindowTitle(Title);
    // A folder that cannot be shown is replaced by the root, without a word.
    if (!form.SetFolder(m_InitialDir.isEmpty() ? QDir::currentPath() : m_InitialDir))
        form.SetFolder(QDir::rootPath());
    form.SetFilter(Filter);
    const int result = Runner ? Runner(form) : form.exec();
    if (result == QDialog::Accepted) m_Files = form.ChosenFiles();
    // Ok on an empty list also gives false, so true guarantees the caller a first entry.
    return result == QDialog::Accepted && !m_Files.isEmpty();
}

TFileSelectionEvent TMultiOpenDialog::DataFileDescriber() {
    // Captures nothing, so the handler may outlive any dialog. The line break is added only when
    // there are details.
    return [](QObject*, const QString& fileName, QString& info) {
        const TFileInfo file = DescribeDataFile(ToPath(fileName));
        info = QString::fromStdString(file.Text);
        if (!file.Details.empty()) info += QLatin1Char('\n') + QString::fromStdString(file.Details);
    };
}
