// TMultiOpenDialog: the dialog component that lets the user build a list of files from many
// folders and volumes, keep it in a list file, and read a description of a file before taking it.
#pragma once

#include "gui/controls/TFileSelectionEvent.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TMFODlgForm;

class TMultiOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TMultiOpenDialog(QObject* parent = nullptr);
    ~TMultiOpenDialog() override;

    // Builds a fresh window, shows it modally and releases it. Files is emptied first and, when
    // the window is closed with Ok, receives the chosen list in order. True when the window was
    // closed with Ok and Files holds at least one entry.
    bool Execute(QWidget* parent = nullptr);

    // Pairs of a description and its masks, all separated by vertical bars:
    // "Oskan files (*.dat,*.dt)|*.dat;*.dt|All files (*.*)|*.*". The window starts on the first.
    QString Filter;
    // Kept for the host; the window always starts on the first filter.
    int FilterIndex = 1;
    // Window caption; empty keeps "Multiplay File Open".
    QString Title;
    // The help topic of the window's Help button.
    int HelpContext = 0;
    // Describes the file the user clicks; without it the description stays empty. Read at each
    // click, so that a handler set while the window is open is the one used.
    TFileSelectionEvent OnFileSelection;
    // How the window is run; the default is QDialog::exec. Tests put their own here to drive the
    // window and return QDialog::Accepted or QDialog::Rejected.
    std::function<int(TMFODlgForm& form)> Runner;

    // The folder shown first; empty shows the current folder of the process. The setter drops one
    // trailing "/" except from the root "/".
    const QString& InitialDir() const { return m_InitialDir; }
    void SetInitialDir(const QString& dir);
    // The folder offered first when a list file is saved or loaded; updated by every successful
    // save or load. Same trailing "/" rule as InitialDir.
    const QString& TextFilesDir() const { return m_TextFilesDir; }
    void SetTextFilesDir(const QString& dir);

    // The chosen paths of the last Execute, in list order, case kept.
    const QStringList& Files() const { return m_Files; }
    // The full path of the list file loaded last, as long as the list has not been changed since
    // (an edit or a cancelled load empties it); it survives from one Execute to the next.
    const QString& ListFileName() const { return m_ListFileName; }
    void SetListFileName(const QString& name) { m_ListFileName = name; }

    // The handler the program uses: the description of a data file ("File contains N blocks",
    // "Wrong format or file corrupted", "File not exists", "Internal error"), and on a second line
    // its comment and tags where it has them.
    static TFileSelectionEvent DataFileDescriber();

    // dir without one trailing "/", except the root "/" and an empty text.
    static QString DropTrailingSeparator(const QString& dir);

private:
    QString m_InitialDir;
    QString m_TextFilesDir;
    QStringList m_Files;
    QString m_ListFileName;
};
