// The window statistics of a block in raw counts: mean, largest and smallest sample, the depth of
// a minimum between two maxima. A window covers the samples IndexOf(Start) .. IndexOf(Finish),
// both included; one narrower than a sample still covers one.
#pragma once

#include "core/model/TBlock.h"
#include "core/model/TFrameSpan.h"

// The mean sample value inside the window. Throws EBlockError when Finish < Start, and
// EDataListError for a block without samples.
double Mean(const TBlock& block, TFrameSpan span);
// The index of the first largest (smallest) sample inside the window, and its value. The window is
// not tested: one that runs backwards gives IndexOf(Start).
int IndexOfMax(const TBlock& block, TFrameSpan span);
double MaxValue(const TBlock& block, TFrameSpan span);
int IndexOfMin(const TBlock& block, TFrameSpan span);
double MinValue(const TBlock& block, TFrameSpan span);
// The minimum minus the mean of the largest samples from the window's start up to it and from it
// to the window's end (never positive). Throws as TimeOf does for a block of one sample.
double MinInMax(const TBlock& block, TFrameSpan span);
// What a kind without a measurement gives: 0, without reading the block.
double NoMeasure(const TBlock& block, TFrameSpan span);
