// The result blocks of the sweep arithmetic: their errors, the storing of computed values in
// 16-bit samples, the scale their panes share, the size rule of blocks combined sample by sample
// and the results' comments.
#pragma once

#include "core/model/TBlock.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

// An operation that cannot run on its blocks; the message says why and names the block.
class EArithmeticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The counts that the largest and the smallest value of a result take: -32767 .. 32767.
constexpr int kResultFullScale = 32767;

// Makes values (physical units, one per sample) the samples of block, with Offset 0 (physical 0
// at count 0, as for recorded blocks) and Scale such that the largest magnitude falls on
// kResultFullScale counts; DisplayCounts is the full 16-bit range.
// Each sample is the count nearest to the value, so PhysicalValue(i) lies within half a count
// (Scale / 4096 / 2) of values[i]. A constant result (and an empty one) gets Scale 1, Offset the
// value (0 when empty) and counts 0. The other fields of block stay. Throws EArithmeticError for a
// value that is not a finite number.
void StoreValues(TBlock& block, std::span<const double> values);

// Gives every block of results the Display scale of all of them, so that a box of them draws
// every block at one scale: the middle at the mid-range of all their values, which span kFitShare
// (0.9) of a pane's height at gain 1. Values that do not vary get a span of twice their magnitude
// (1 for zeros). Their samples stay as they are.
void ShareDisplayScale(TBlockList& results);

// The unit of a block's values: its channel's; "" for a block of a file that names none.
std::string_view UnitOf(const TBlock& block);

// Throws EArithmeticError DifferentSizeText(position) unless block has the Duration, the sample
// count and the unit of first (the first block taking part); position is block's 1-based place
// in its box.
void CheckLikeFirst(const TBlock& first, const TBlock& block, std::int64_t position);
// Throws EArithmeticError kReferenceSizeText unless reference has the Duration, the sample count
// and the unit of first.
void CheckReference(const TBlock& first, const TBlock& reference);
inline constexpr const char* kReferenceSizeText =
    "The reference block has a different Size from others";

// The comments of the results.
std::string AverageComment(std::int64_t count);   // "avg of 12"
std::string DeviationComment(std::int64_t count); // "sd of 12"
inline constexpr const char* kBaselineComment = "- base";
std::string ReferenceComment(std::int64_t referencePosition); // "- ref 3"

// An operation on a box without blocks.
inline constexpr const char* kNoBlocksText = "The box holds no blocks";
