// TFrameWindowDialog: the modal dialog in which a frame's window is typed, its Start and Finish in
// ms, and refused with a message until it can be taken.
#pragma once

#include "core/model/TFrameSpan.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Two fields, "&Start" and "&Finish" (object names "StartEdit" and "FinishEdit", ms in the
// locale's decimal separator), "&Ok" and "&Cancel" ("OkButton", "CancelButton"). Confirming (OK,
// Enter) reads both fields: a text that is not a number, or a window that check refuses, is named
// in an error message (TQuestions::Current()), the field at fault gets the focus and the window
// stays open. Cancel, Escape and the close box leave it without a window.
class TFrameWindowDialog : public QDialog {
    Q_OBJECT
public:
    // The message that refuses a window, none when it can be taken.
    using TCheck = std::function<std::optional<QString>(TFrameSpan span)>;

    TFrameWindowDialog(const QString& title, TFrameSpan span, TCheck check,
                       QWidget* parent = nullptr);

    // The window confirmed last (the one given before that).
    TFrameSpan Span() const { return m_Span; }
    QLineEdit* StartEdit() const { return m_StartEdit; }
    QLineEdit* FinishEdit() const { return m_FinishEdit; }

    void done(int result) override;

    // Runs the dialog and returns its result (QDialog::Accepted or Rejected). Empty: exec(), the
    // modal loop. Tests set it to play the user without a modal loop.
    inline static std::function<int(TFrameWindowDialog& dialog)> Runner;

private:
    // The number of a field, or none after telling the user why not.
    std::optional<double> FieldValue(QLineEdit* edit, const QString& name);
    void Refuse(const QString& message, QLineEdit* edit);

    TFrameSpan m_Span;
    TCheck m_Check;
    QLabel* m_StartLabel = nullptr;
    QLabel* m_FinishLabel = nullptr;
    QLineEdit* m_StartEdit = nullptr;
    QLineEdit* m_FinishEdit = nullptr;
};

// Shows the dialog modally over parent on span; the window confirmed, none when cancelled.
std::optional<TFrameSpan> AskFrameWindow(QWidget* parent, const QString& title, TFrameSpan span,
                                         const TFrameWindowDialog::TCheck& check);
