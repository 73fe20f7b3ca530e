// TExportCommands: Export > Blocks -> File, Frames -> File, Blocks -> CSV, Frames -> CSV and
// Fits -> CSV of the current box.
#pragma once

#include "app/commands/TCommandContext.h"
#include "app/commands/TCommandTable.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The export dialog of Blocks -> File and Frames -> File: its title and its filters, "Text files
// (*.txt)" first, then "Text for Origin (*.dat)" and "All files (*.*)", with the default
// extension "txt".
void SetUpExportDialog(TFileRequest& dialog);
// The export dialog's default extension (the settings' "ExpoExt") and the filter chosen with it:
// "Text files" for "txt", "Text for Origin" for "dat", "All files" for any other.
void SetExportExtension(TFileRequest& dialog, const QString& extension);

class TExportCommands {
public:
    explicit TExportCommands(const TCommandContext& context) : m_Context(context) {}
    void AddTo(TCommandTable& table);

    // The text exports: the selected blocks (or all) of the current box; the meter shows the
    // preparation and the writing. Frames -> File asks for X after the file.
    void BlocksToFile();
    void FramesToFile();
    // The tables that tervako-batch blocks --csv and frames --csv write for a file, of the current
    // box.
    void BlocksToCsv();
    void FramesToCsv();
    // The table of tervako-batch fit --csv (a single decay, the Options' fit offset and start).
    void FitsToCsv();

    // Where an export goes: the file the user chose, X (kDefaultX when not asked), and the filter
    // and folder of the choice, which the dialog keeps once the export has succeeded.
    struct TTarget {
        std::filesystem::path File;
        double X = 0.0;
        int FilterIndex = 0;
        QString Folder;
    };
    // The step every export starts with: proposes "<box name><suffix>.<extension>" in the
    // request's folder (a "/" in the box's name becomes "_": the name never leaves the folder),
    // asks for the file, then (askX) for X, checked before anything is written. Nothing when the
    // user cancels the file ("EXPORT CANCELLED" in the status panel); a Cancel of X means 3000.
    std::optional<TTarget> AskTarget(TFileRequest request, const std::string& suffix,
                                     const std::string& extension, bool askX);

private:
    // The exported box's name as the bar shows it ("" without a current box).
    std::string BoxCaption() const;
    // A table of the current box in CSV: asks the target (AskTarget with suffix, "csv" and askX),
    // then write(target, file column's name, box) writes it and returns the status text. A box
    // without blocks and a failing write are reported as export errors.
    using TBoxTableWriter =
        std::function<std::string(const TTarget&, const std::string&, const TBlockList&)>;
    void BoxTableToCsv(const std::string& suffix, bool askX, const TBoxTableWriter& write);

    TCommandContext m_Context;
};
