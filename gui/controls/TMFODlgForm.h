// TMFODlgForm: the window of the multi-file open dialog: folder, volume and filter choices, the
// files of the folder, the chosen list and its list files, and the description of a clicked file.
#pragma once

#include "gui/controls/TFileSelectionEvent.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// What the window reads from the one that runs it.
struct TMFODlgSettings {
    // The help topic of the Help button.
    int HelpContext = 0;
    // The folder offered first when a list file is saved or loaded.
    QString TextFilesDir;
    // Describes a clicked file; without it the description stays empty.
    TFileSelectionEvent OnFileSelection;
};

class TMFODlgForm : public QDialog {
    Q_OBJECT
public:
    // The window over settings; it reports the list file and its folder as they change through
    // ListFileNameChanged and TextFilesDirChanged.
    explicit TMFODlgForm(const TMFODlgSettings& settings, QWidget* parent = nullptr);
    ~TMFODlgForm() override;

    // Shows the folder: its files in FLB, the way down to it and its subfolders in DLB, its
    // volume in DCB and its name, in lower case, in CDLabel. False, and nothing changes, when the
    // folder cannot be listed.
    bool SetFolder(const QString& dir);
    // The folder shown, as an absolute path with its case.
    const QString& Folder() const { return m_Folder; }
    // Fills FCB with the descriptions of filter ("description|masks|description|masks", masks
    // separated by ";") and makes the first one the mask of FLB. An empty filter shows all files.
    void SetFilter(const QString& filter);
    // The masks of the chosen filter ("*.dat", "*.dt"); matched without regard to case, and
    // "*.*" takes every file, with or without a dot.
    const QStringList& Masks() const { return m_Masks; }

    // The entries of LB in order: the result of the run.
    QStringList ChosenFiles() const;
    // The path of a file of the shown folder: the folder, "/" unless the folder is the root, name.
    QString FullPath(const QString& name) const;

    // The list buttons, by their tag: 1 Add (the selected files), 2 Remove (the selected entries),
    // 3 Add All, 4 Remove All. Each reports an edited list (an empty ListFileNameChanged).
    void ButtonClick(int tag);
    // Save to File and Load from File, asking for the file through TQuestions. Errors are shown
    // as messages; a failed load leaves the list as it was.
    void FileSave();
    void FileLoad();

    // The controls, under the names the rest of the program and the tests use.
    QGroupBox* CurDir = nullptr;
    QLabel* CDLabel = nullptr;
    QListWidget* FLB = nullptr; // files of the folder matching the filter, multiple selection
    QListWidget* DLB = nullptr; // the folders: the way from the root down, then the subfolders
    QComboBox* DCB = nullptr;   // the mounted volumes
    QPushButton* BtnAddOne = nullptr;
    QPushButton* BtnRemoveOne = nullptr;
    QPushButton* BtnAddAll = nullptr;
    QPushButton* BtnRemoveAll = nullptr;
    QPushButton* BtnFileSave = nullptr;
    QPushButton* BtnFileLoad = nullptr;
    QComboBox* FCB = nullptr;  // the filters
    QListWidget* LB = nullptr; // the chosen files, multiple selection
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    QLabel* FileInfoLabel = nullptr;
    // Below it, the second line of the description: the file's comment and tags.
    QLabel* FileDetailsLabel = nullptr;

signals:
    // The full path of the list file the chosen list now stands for: the file just loaded, or
    // empty once the list is edited or a load is cancelled.
    void ListFileNameChanged(const QString& name);
    // A list file was saved or loaded in dir, the folder to offer first from now on.
    void TextFilesDirChanged(const QString& dir);

private:
    void FillFiles();
    void FillFolders();
    void FillVolumes();
    void AppendChosen(const QString& path);
    void Describe(QListWidget* list);
    void EditedList();
    // The folder of the list file just saved or loaded: offered first from now on, and reported.
    void SetTextFilesDir(const QString& dir);

    TMFODlgSettings m_Settings;
    QString m_Folder;
    QStringList m_Masks;
};
