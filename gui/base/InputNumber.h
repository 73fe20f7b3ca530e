// InputNumber: the modal dialog that asks for one whole number (the frames editor's frame count).
#pragma once

#include <QString>

// Shows a window with caption title, the prompt, a number field (object name "Field", a
// TValueEdit) holding value and "&Ok" / "&Cancel" ("OkButton", "CancelButton"). Returns the number
// confirmed with OK (or Enter) when it lies in minValue .. maxValue; in every other case (Cancel,
// Escape, closing, a typed value out of range) value. The window is built in code and destroyed
// before returning, also when an error leaves it (the error goes on to the caller).
int InputNumber(const QString& title, const QString& prompt, int minValue, int maxValue, int value);
