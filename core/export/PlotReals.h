// CopyReals, MaxOfReals, MinOfReals: the list helpers of the plot window.
#pragma once

#include "core/model/TData.h"

// Dest is cleared and gets every item of Source in order.
void CopyReals(const TRData& source, TRData& dest);

// The largest and the smallest item, scanning from item 0 and replacing the candidate only on a
// strictly greater (smaller) item. Items that are not a number (the gaps of a frames plot) are
// passed over; NaN only when every item is one. Item 0 is read first, so an empty list throws
// ERDataListError.
double MaxOfReals(const TRData& list);
double MinOfReals(const TRData& list);
