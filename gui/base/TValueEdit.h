// TValueEdit: a whole-number field with spin buttons that closes its dialog with Enter or Escape.
#pragma once

#include <QSpinBox>

// The spin buttons and SetValue keep the value inside MinValue .. MaxValue (when the two differ),
// but any whole number can be typed, so that a dialog can see a value out of range and refuse it.
// After the base key handling, Enter closes the dialog that contains the field as accepted and
// Escape as rejected.
class TValueEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TValueEdit(QWidget* parent = nullptr);

    // The number in the field now, also one typed out of range.
    int Value() const { return value(); }
    // Stores value brought into MinValue .. MaxValue.
    void SetValue(int value);
    int MinValue() const { return m_MinValue; }
    int MaxValue() const { return m_MaxValue; }
    void SetMinValue(int value);
    void SetMaxValue(int value);
    void SetRange(int minValue, int maxValue);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;

private:
    int Checked(int value) const;

    int m_MinValue = 0;
    int m_MaxValue = 0;
};
