// TCommandContext: the questions of the box commands.
#include "app/commands/TCommandContext.h"

#include "core/export/ExportPreparation.h"

// Shows the box commands' questions and errors as message boxes over Window. Prompts bundles them
// as callbacks in which any answer but Yes counts as no, and ExportFailed sets the status line
// before its message.
void TCommandContext::ReportError(const QString& text) const {
    Ask().Message(Window, text, TMsgStyle::Error, mbOK);
}

TBoxPrompts TCommandContext::Prompts() const {
    // The callbacks capture this, so the context must outlive the prompts made from it.
    const auto ask = [this](TMsgStyle style) {
        return [this, style](const std::string& text) {
            return Ask().Message(Window, QString::fromStdString(text), style, mbYes | mbNo) ==
                   mbYes;
        };
    };
    TBoxPrompts prompts;
    prompts.TryRepair = ask(TMsgStyle::Error);
    prompts.ConfirmClose = ask(TMsgStyle::Confirmation);
    prompts.ConfirmDiscard = ask(TMsgStyle::Confirmation);
    prompts.ShowError = [this](const std::string& text) {
        ReportError(QString::fromStdString(text));
    };
    return prompts;
}

void TCommandContext::ExportFailed(const std::exception& error) const {
    Status(false, kExportFailedText);
    ReportError(QString::fromStdString(error.what()));
}
