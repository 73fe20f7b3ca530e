// TPointDialog: building and running the pair dialog.
#include "gui/base/TPointDialog.h"

#include "gui/base/TPlaceForm.h"
#include "gui/base/TValueDialog.h"
#include "gui/base/ValueDialogButtons.h"

#include "core/base/ValueDialogLayout.h"
#include "gui/base/TValueEdit.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <memory>

// Asks for two whole numbers in a modal window laid out by hand instead of by a Qt layout. Execute
// creates the controls, measures their texts in the window's font, passes those widths to
// PointDialogLayout and applies the positions it returns. It then blocks in exec, and the public
// members carry the input in and the accepted pair out.
TPointDialog::TPointDialog(QObject* owner) : QObject(owner) {}

bool TPointDialog::Execute() {
    try {
        auto window = std::make_unique<TValueDialog>();
        window->setWindowTitle(Title);
        const QFontMetrics metrics(window->font());

        // The window is each field's parent and deletes it, so the raw pointers returned here are
        // good only while window lives.
        const auto makeField = [&](const char* name, int value) {
            auto* field = new TValueEdit(window.get());
            field->setObjectName(QString::fromLatin1(name));
            field->SetRange(MinItems, MaxItems);
            field->SetValue(value);
            return field;
        };
        TValueEdit* field1 = makeField("Field1", Value1);
        TValueEdit* field2 = makeField("Field2", Value2);
        auto* label1 = new QLabel(Label1, window.get());
        label1->setObjectName(QStringLiteral("Label1"));
        label1->setBuddy(field1);
        window->AddChecked(field1, Label1);
        window->AddChecked(field2, Label2);
        auto* label2 = new QLabel(Label2, window.get());
        label2->setObjectName(QStringLiteral("Label2"));
        label2->setBuddy(field2);
        const auto [ok, cancel] = AddOkCancel(*window);

        TPointDialogTexts texts;
        texts.Caption = metrics.horizontalAdvance(Title);
        // The window's width counts each label's '&'; the fields follow the labels as shown.
        texts.Label1 = metrics.horizontalAdvance(Label1);
        texts.Label2 = metrics.horizontalAdvance(Label2);
        // Needs the setBuddy calls above: a QLabel without a buddy shows '&' as plain text.
        // "Column&s" is measured as 8 characters for Label1 but as 7 here.
        texts.Label1Shown = label1->sizeHint().width();
        texts.Label2Shown = label2->sizeHint().width();
        texts.MaxItems = metrics.horizontalAdvance(QString::number(MaxItems));
        texts.OkButton = ok->sizeHint().width();
        texts.CancelButton = cancel->sizeHint().width();
        const TPointDialogLayout l = PointDialogLayout(texts);

        const int fieldHeight = field1->sizeHint().height();
        field1->setGeometry(l.Field1Left, 4, l.FieldWidth, fieldHeight);
        field2->setGeometry(l.Field2Left, 4, l.FieldWidth, fieldHeight);
        label1->setGeometry(l.Label1Left, 8, texts.Label1Shown, label1->sizeHint().height());
        label2->setGeometry(l.Label2Left, 8, texts.Label2Shown, label2->sizeHint().height());
        ok->setGeometry(l.OkLeft, 34, texts.OkButton, ok->sizeHint().height());
        cancel->setGeometry(l.CancelLeft, 34, texts.CancelButton, cancel->sizeHint().height());
        window->setFixedSize(l.Width, 100);
        // Must follow setFixedSize, because centring works from the window's current size.
        CentreOnDisplay(window.get());
        field1->setFocus();

        const bool accepted = window->exec() == QDialog::Accepted;
        // Read before returning, since the fields are destroyed together with window.
        const int v1 = field1->Value();
        const int v2 = field2->Value();
        const auto inRange = [&](int v) { return v >= MinItems && v <= MaxItems; };
        // Both values are tested before either is stored, so the members never hold half of a new
        // pair.
        if (accepted && inRange(v1) && inRange(v2)) {
            Value1 = v1;
            Value2 = v2;
            return true;
        }
        return false;
    } catch (...) {
        // Unwinding has already destroyed the window and its fields, so only members are touched
        // here.
        Value1 = 1;
        Value2 = 1;
        return false;
    }
}
