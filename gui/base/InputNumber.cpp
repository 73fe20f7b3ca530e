// InputNumber: building and running the one-number dialog.
#include "gui/base/InputNumber.h"

#include "gui/base/TPlaceForm.h"
#include "gui/base/TValueDialog.h"
#include "gui/base/ValueDialogButtons.h"

#include "core/base/ValueDialogLayout.h"
#include "gui/base/TValueEdit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <memory>

// Builds the window in code, measures its texts to place the controls, then runs it modally and
// reads the field once it is accepted. The caller gets either a number within the range or the
// value it passed in.
int InputNumber(const QString& title, const QString& prompt, int minValue, int maxValue, int value,
                const QString& fieldName) {
    // The window goes with the unique_ptr on every way out; an error goes on to the caller.
    auto window = std::make_unique<TValueDialog>();
    window->setWindowTitle(title);
    const QFontMetrics metrics(window->font());

    // The window is the Qt parent of the label and the field and deletes them with itself, so
    // these raw pointers must not be deleted here.
    auto* label = new QLabel(prompt, window.get());
    label->setObjectName(QStringLiteral("Prompt"));
    auto* field = new TValueEdit(window.get());
    field->setObjectName(QStringLiteral("Field"));
    field->SetRange(minValue, maxValue);
    field->SetValue(value);
    window->AddChecked(field, fieldName.isEmpty() ? title : fieldName);
    const auto [ok, cancel] = AddOkCancel(*window);

    const TInputNumberLayout l =
        InputNumberLayout(metrics.horizontalAdvance(title), metrics.horizontalAdvance(prompt),
                          metrics.horizontalAdvance(QString::number(maxValue)),
                          ok->sizeHint().width(), cancel->sizeHint().width());
    label->setGeometry(4, 4, label->sizeHint().width(), label->sizeHint().height());
    field->setGeometry(l.FieldLeft, 20, l.FieldWidth, field->sizeHint().height());
    ok->setGeometry(l.OkLeft, 50, ok->sizeHint().width(), ok->sizeHint().height());
    cancel->setGeometry(l.CancelLeft, 50, cancel->sizeHint().width(), cancel->sizeHint().height());
    // The size is set before centring, which needs the final one.
    window->setFixedSize(l.Width, 116);
    CentreOnDisplay(window.get());
    field->setFocus();

    // exec blocks until the dialog closes, and the field is still alive afterwards because the
    // window is.
    if (window->exec() != QDialog::Accepted) return value;
    const int typed = field->Value();
    // The range is tested again on the way out: with 1 to 20 and a starting value of 5, a 25 would
    // return 5.
    return typed >= minValue && typed <= maxValue ? typed : value;
}
