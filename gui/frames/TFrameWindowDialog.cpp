// TFrameWindowDialog: building, checking and running the dialog of a frame's window.
#include "gui/frames/TFrameWindowDialog.h"

#include "core/export/FramesExport.h"
#include "core/frames/TFramesEditorGeometry.h"
#include "gui/base/TPlaceForm.h"
#include "gui/base/TQuestions.h"
#include "gui/base/ValueDialogButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Falls back to "." for a locale without a separator, so the result has at least one character and
// DecimalChar may take at(0).
QString DecimalPoint() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

// FrameTimeText is given a single char, and toLatin1 yields 0 for a character outside Latin-1; "."
// stands in then.
char DecimalChar() {
    const char c = DecimalPoint().at(0).toLatin1();
    return c != 0 ? c : '.';
}

// Pixels: the fields hold a time of a long recording with its four decimals.
constexpr int kFieldWidth = 110;

} // namespace

TFrameWindowDialog::TFrameWindowDialog(const QString& title, TFrameSpan span, TCheck check,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_Span(span),
      m_Check(std::move(check)) {
    setObjectName(QStringLiteral("FrameWindowDialog"));
    setWindowTitle(title);
    m_StartEdit = new QLineEdit(this);
    m_StartEdit->setObjectName(QStringLiteral("StartEdit"));
    m_FinishEdit = new QLineEdit(this);
    m_FinishEdit->setObjectName(QStringLiteral("FinishEdit"));
    for (QLineEdit* edit : {m_StartEdit, m_FinishEdit}) edit->setFixedWidth(kFieldWidth);
    // Confirming parses these texts again, so even fields left untouched give back what the text
    // holds, not the exact doubles of span.
    m_StartEdit->setText(QString::fromStdString(FrameTimeText(span.Start, DecimalChar())));
    m_FinishEdit->setText(QString::fromStdString(FrameTimeText(span.Finish, DecimalChar())));
    m_StartLabel = new QLabel(QStringLiteral("&Start"), this);
    m_FinishLabel = new QLabel(QStringLiteral("&Finish"), this);
    // A label's "&" works as a shortcut only with a buddy: Alt+S then moves the focus to the start
    // field.
    m_StartLabel->setBuddy(m_StartEdit);
    m_FinishLabel->setBuddy(m_FinishEdit);
    const auto [ok, cancel] = AddOkCancel(*this);
    ok->setDefault(true);

    auto* fields = new QGridLayout;
    fields->addWidget(m_StartLabel, 0, 0);
    fields->addWidget(m_StartEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("ms"), this), 0, 2);
    fields->addWidget(m_FinishLabel, 1, 0);
    fields->addWidget(m_FinishEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("ms"), this), 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_StartEdit->setFocus();
    m_StartEdit->selectAll();
}

// The message comes first because it takes the focus while open; afterwards the whole text is
// selected, so typing replaces it.
void TFrameWindowDialog::Refuse(const QString& message, QLineEdit* edit) {
    TQuestions::Current().Message(this, message, TMsgStyle::Error, mbOK);
    edit->setFocus();
    edit->selectAll();
}

std::optional<double> TFrameWindowDialog::FieldValue(QLineEdit* edit, const QString& name) {
    const std::optional<double> value =
        ParseX(edit->text().toStdString(), DecimalPoint().toStdString());
    if (!value)
        Refuse(QStringLiteral("%1: '%2' is not a number of ms").arg(name, edit->text()), edit);
    return value;
}

// QDialog's accept and reject both end here. Returning without calling the base keeps the dialog
// open, which is how a refusal works; a rejection skips the checks and leaves m_Span alone.
void TFrameWindowDialog::done(int result) {
    if (result == QDialog::Accepted) {
        const std::optional<double> start = FieldValue(m_StartEdit, QStringLiteral("Start"));
        // FieldValue has already told the user, so one attempt shows one message, even with both
        // fields wrong.
        if (!start) return;
        const std::optional<double> finish = FieldValue(m_FinishEdit, QStringLiteral("Finish"));
        if (!finish) return;
        const TFrameSpan span{*start, *finish};
        // Without a check, any two numbers are taken, in either order.
        if (m_Check) {
            // A refused span of -5 to 20 sends the focus to the start field, one of 10 to 5 to the
            // finish field.
            if (const std::optional<QString> refusal = m_Check(span)) {
                // The field at fault: the start when it lies before the blocks, else the finish.
                Refuse(*refusal, span.Start < 0 ? m_StartEdit : m_FinishEdit);
                return;
            }
        }
        m_Span = span;
    }
    QDialog::done(result);
}

std::optional<TFrameSpan> AskFrameWindow(QWidget* parent, const QString& title, TFrameSpan span,
                                         const TFrameWindowDialog::TCheck& check) {
    TFrameWindowDialog dialog(title, span, check, parent);
    // Sizes the dialog before centring, which needs its final extent.
    dialog.adjustSize();
    CentreOnDisplay(&dialog);
    const int result =
        TFrameWindowDialog::Runner ? TFrameWindowDialog::Runner(dialog) : dialog.exec();
    // The result must decide here, since Span() still returns the initial window after a cancel.
    if (result != QDialog::Accepted) return std::nullopt;
    return dialog.Span();
}
