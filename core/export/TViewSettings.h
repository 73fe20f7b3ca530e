// TViewSettings: the display state that the block exports apply, copied when a command starts.
#pragma once

#include "core/model/TFrameSpan.h"

struct TViewSettings {
    TViewType View = dvReal;
    TFrameSpan BaseFrame = MakeFrameSpan(1, 10);  // baseline window, ms
    TFrameSpan NormFrame = MakeFrameSpan(11, 20); // normalisation window, ms
};
