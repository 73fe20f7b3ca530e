// ToQColor: a colour of the core's tables as Qt draws it.
#pragma once

#include "core/model/TRgb.h"

#include <QColor>

inline QColor ToQColor(TRgb rgb) {
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}
