// TValueDialog: the window of the value dialogs, which refuses to close as confirmed while one of
// its number fields holds a value outside the field's range; and the text of that refusal.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class TValueEdit;

// The message of a value refused for lying outside minValue .. maxValue, the same in every
// dialog of the program: "<field>: <value> is outside the range <min> to <max>" ("Set Number:
// 150 is outside the range 2 to 99"). An "&" of an accelerator in field is dropped.
QString OutOfRangeText(const QString& field, long long value, long long minValue,
                       long long maxValue);

// OK, Enter in a field or any other way of confirming (done(Accepted)) checks the fields added
// with AddChecked in order: the first whose value is outside its MinValue .. MaxValue is named in
// an error message (OutOfRangeText, through TQuestions::Current()), gets the focus with its text
// selected, and the window stays open. Cancel and Escape close it as always.
class TValueDialog : public QDialog {
    Q_OBJECT
public:
    explicit TValueDialog(QWidget* parent = nullptr);

    void AddChecked(TValueEdit* field, const QString& name);
    void done(int result) override;

private:
    struct TChecked {
        TValueEdit* Field;
        QString Name;
    };
    std::vector<TChecked> m_Checked;
};
