// TQuestions: real dialogs and scripted answers.
#include "gui/base/TQuestions.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
// Puts message, input and file questions either to real Qt modal dialogs or to queues of prepared
// answers. Callers go through Current(), and both implementations report back the same way: a
// button code for messages, a bool plus an updated argument for the rest. The choice between them
// rests on g_Current, where null means the real dialogs. The pointer is not owned here, so an
// installed object must stay alive until another one, or null, is set.
TQuestions* g_Current = nullptr;

QMessageBox::StandardButtons ToStandard(int buttons) {
    QMessageBox::StandardButtons result;
    if (buttons & mbOK) result |= QMessageBox::Ok;
    if (buttons & mbCancel) result |= QMessageBox::Cancel;
    if (buttons & mbYes) result |= QMessageBox::Yes;
    if (buttons & mbNo) result |= QMessageBox::No;
    return result;
}

int FirstButton(int buttons) {
    // The order of this list is the priority, not the bit order: mbYes | mbNo (12) gives mbYes,
    // and mbOK | mbCancel (3) gives mbOK.
    for (int b : {mbYes, mbOK, mbNo, mbCancel})
        if (buttons & b) return b;
    return mbOK;
}

bool RunFileDialog(QWidget* parent, TFileRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, request.Title, request.InitialDir);
    dialog.setAcceptMode(mode);
    // Saving must accept the name of a file that does not exist yet; opening takes one existing
    // file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    if (!request.Filters.isEmpty()) {
        dialog.setNameFilters(request.Filters);
        // An index outside the list is skipped, which leaves the dialog on its own first choice.
        if (request.FilterIndex >= 0 && request.FilterIndex < request.Filters.size())
            dialog.selectNameFilter(request.Filters[request.FilterIndex]);
    }
    if (!request.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.DefaultSuffix);
    if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
    // The Qt option is worded the other way round, hence the negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.OverwritePrompt);
    // The request is written only after this check, so a cancelled dialog leaves it as the caller
    // filled it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    request.FileName = dialog.selectedFiles().front();
    // indexOf gives -1 when the selected filter is not in the list, for example when no filters
    // were given; the range check above copes with that if the request is used again.
    request.FilterIndex = static_cast<int>(request.Filters.indexOf(dialog.selectedNameFilter()));
    return true;
}
} // namespace

TQuestions& TQuestions::Current() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static TDialogQuestions dialogs;
    return g_Current ? *g_Current : dialogs;
}

void TQuestions::SetCurrent(TQuestions* questions) {
    g_Current = questions;
}

int TDialogQuestions::Message(QWidget* parent, const QString& text, TMsgStyle style, int buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (style) {
    case TMsgStyle::Error:
        icon = QMessageBox::Critical;
        break;
    case TMsgStyle::Warning:
        icon = QMessageBox::Warning;
        break;
    case TMsgStyle::Information:
        icon = QMessageBox::Information;
        break;
    case TMsgStyle::Confirmation:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, QApplication::applicationName(), text, ToStandard(buttons), parent);
    // exec returns Qt's button value, which has to be mapped back to the mb bits the caller works
    // with.
    const int pressed = box.exec();
    switch (pressed) {
    case QMessageBox::Ok:
        return mbOK;
    case QMessageBox::Yes:
        return mbYes;
    case QMessageBox::No:
        return mbNo;
    case QMessageBox::Cancel:
        return mbCancel;
    default:
        // A result that is none of the four buttons becomes the most negative answer on offer:
        // mbYes | mbNo gives mbNo, and mbOK alone gives mbOK.
        return (buttons & mbCancel) ? mbCancel : ((buttons & mbNo) ? mbNo : mbOK);
    }
}

bool TDialogQuestions::InputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                  QString& value) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    // Only a confirmed text replaces value, so cancelling keeps the default; a confirmed empty
    // text does count.
    if (ok) value = text;
    return ok;
}

bool TDialogQuestions::OpenFile(QWidget* parent, TFileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

bool TDialogQuestions::SaveFile(QWidget* parent, TFileRequest& request) {
    return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

int TScriptedQuestions::Message(QWidget*, const QString& text, TMsgStyle style, int buttons) {
    // Recorded before an answer is looked up, so a question without a queued answer is logged too.
    Asked.push_back({"message", text, style, buttons, {}});
    if (MessageAnswers.empty()) return FirstButton(buttons);
    const int answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    // The queued answer is returned as it is, without a check that the box offered that button.
    return answer;
}

bool TScriptedQuestions::InputQuery(QWidget*, const QString& caption, const QString& prompt,
                                    QString& value) {
    TAsked asked{"input", prompt, TMsgStyle::Information, 0, {}};
    // TAsked has no fields for a caption or a default, so they travel in Request: Title holds the
    // caption, FileName the value on entry.
    asked.Request.Title = caption;
    asked.Request.FileName = value;
    Asked.push_back(asked);
    if (InputAnswers.empty()) return false;
    const QString answer = InputAnswers.front();
    InputAnswers.pop_front();
    // The test is for null, not empty: a queued "" is a confirmed empty input.
    if (answer.isNull()) return false;
    value = answer;
    return true;
}

bool TScriptedQuestions::OpenFile(QWidget*, TFileRequest& request) {
    // The request is copied before the answer goes in, so the record shows the name that was
    // proposed.
    Asked.push_back({"open", request.Title, TMsgStyle::Information, 0, request});
    if (FileAnswers.empty()) return false;
    const QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    if (answer.isNull()) return false;
    request.FileName = answer;
    return true;
}

bool TScriptedQuestions::SaveFile(QWidget*, TFileRequest& request) {
    Asked.push_back({"save", request.Title, TMsgStyle::Information, 0, request});
    if (FileAnswers.empty()) return false;
    // OpenFile takes from this same queue, so answers must be queued in the order in which the
    // dialogs come up.
    const QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    if (answer.isNull()) return false;
    // FilterIndex stays as the caller set it; a script answers with a name only.
    request.FileName = answer;
    return true;
}
