// TValueEdit: the number field of the value dialogs.
#include "gui/base/TValueEdit.h"

#include <QDialog>
#include <QKeyEvent>
#include <algorithm>

namespace {
// What can be typed; well inside int so that stepping never overflows.
constexpr int kTypedLimit = 999999999;
} // namespace

TValueEdit::TValueEdit(QWidget* parent) : QSpinBox(parent) {
    // The base range is the typing limit, not MinValue .. MaxValue; otherwise the spin box itself
    // would refuse the out-of-range numbers that a dialog wants to see.
    QSpinBox::setRange(-kTypedLimit, kTypedLimit);
    setValue(0);
}

int TValueEdit::Checked(int value) const {
    // Equal limits, such as the initial 0 and 0, mean that there is no range.
    if (m_MaxValue == m_MinValue) return value;
    // Setting one limit at a time can put the minimum above the maximum for a while, and
    // std::clamp needs ordered bounds: minimum 10 with maximum still 0 clamps to 0..10.
    return std::clamp(value, std::min(m_MinValue, m_MaxValue), std::max(m_MinValue, m_MaxValue));
}

void TValueEdit::SetValue(int value) {
    setValue(Checked(value));
}

void TValueEdit::SetMinValue(int value) {
    m_MinValue = value;
    SetValue(Value());
}

void TValueEdit::SetMaxValue(int value) {
    m_MaxValue = value;
    SetValue(Value());
}

void TValueEdit::SetRange(int minValue, int maxValue) {
    // Both limits are stored before the value is clamped, so it is never fitted to a half-changed
    // range.
    m_MinValue = minValue;
    m_MaxValue = maxValue;
    SetValue(Value());
}

void TValueEdit::stepBy(int steps) {
    const long long next = static_cast<long long>(Value()) + steps;
    // With a range of 2..99 and 150 typed, one step down gives 149, which is then brought to 99.
    setValue(Checked(static_cast<int>(std::clamp<long long>(next, -kTypedLimit, kTypedLimit))));
    selectAll();
}

QAbstractSpinBox::StepEnabled TValueEdit::stepEnabled() const {
    if (m_MaxValue == m_MinValue) return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (Value() < m_MaxValue) enabled |= StepUpEnabled;
    if (Value() > m_MinValue) enabled |= StepDownEnabled;
    return enabled;
}

void TValueEdit::keyPressEvent(QKeyEvent* event) {
    // The base class goes first so that Enter has the typed text interpreted before the dialog
    // closes.
    QSpinBox::keyPressEvent(event);
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return;
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        // Accepting the event keeps it from travelling on to the dialog, which would handle the
        // key again.
        event->accept();
        dialog->done(key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted);
    }
}
