// TPointDialog: the modal dialog that asks for a pair of whole numbers (the grid's columns and
// rows).
#pragma once

#include <QObject>
#include <QString>

// Execute builds the window in code, shows it modally and destroys it before returning. Its
// controls carry object names for tests: "Label1", "Field1", "Label2", "Field2" (TValueEdit),
// "OkButton", "CancelButton".
class TPointDialog : public QObject {
    Q_OBJECT
public:
    explicit TPointDialog(QObject* owner = nullptr);

    QString Title = QStringLiteral("Set Blocks Count in");
    QString Label1 = QStringLiteral("Column&s"); // '&' marks the Alt key that focuses the field
    QString Label2 = QStringLiteral("&Rows");
    int MinItems = 0; // smallest accepted value, for both fields
    int MaxItems = 9; // largest accepted value, for both fields
    int Value1 = 4;   // in and out
    int Value2 = 4;

    // True when the user confirmed (OK, or Enter in a field) two values that both lie in
    // MinItems .. MaxItems, which are then stored in Value1 and Value2. A value out of range is
    // refused with a message naming its label and the range, and the window stays open
    // (TValueDialog). Cancel, Escape and closing the window give false and leave the values as
    // they were. An error while the window is built or run sets both values to 1 and gives false.
    bool Execute();
};
