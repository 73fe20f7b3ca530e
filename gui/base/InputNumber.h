// InputNumber: the modal dialog that asks for one whole number (the frames editor's frame count).
#pragma once

#include <QString>

// Shows a window with caption title, the prompt, a number field (object name "Field", a
// TValueEdit) holding value and "&Ok" / "&Cancel" ("OkButton", "CancelButton"). Returns the number
// confirmed with OK (or Enter); a number outside minValue .. maxValue is refused with a message
// naming fieldName (the title when empty) and the range, and the window stays open (TValueDialog).
// Cancel, Escape and closing return value. The window is built in code and destroyed before
// returning, also when an error leaves it (the error goes on to the caller).
int InputNumber(const QString& title, const QString& prompt, int minValue, int maxValue, int value,
                const QString& fieldName = {});
