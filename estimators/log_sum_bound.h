// Sums of logarithms over a run of arguments one apart, as the census and
// first-repeat objectives add them: an approximation in a few operations,
// and bounds on how far the exact sum and the sum added term by term can lie
// from it. The searches compare their objective values through these
// bounds, and add the terms only when the bounds cannot decide.
#pragma once

#include <cstdint>

namespace frq {

// A value known to lie within `bound` of the quantity it stands for.
struct BoundedValue {
  long double value;
  long double bound;
};

// ln z0 + ln (z0 + 1) + ... + ln top, in exact arithmetic, for a run of
// `count` >= 1 arguments (top - z0 = count - 1 exactly). ln_top is Ln(top).
// Valid for top >= 32 and either z0 >= 32 or z0 a whole number >= 1
// (LogRunApproximable says whether a run is).
bool LogRunApproximable(long double z0, long double top);
BoundedValue LogRunApproximation(long double z0, long double top, int32_t count,
                                 long double ln_top);

// How far a running sum of `count` logarithms, each taken by Ln of an
// argument from 1 to top and added one at a time from 0, in any order, with
// rounding after each addition, can lie from their exact sum. ln_top is
// Ln(top).
long double RunningLogSumError(int32_t count, long double ln_top);

// Half a unit in the last place of 1 in extended precision, 2^-64: the
// relative error of one rounded operation.
constexpr long double UnitRoundoff = 0x1p-64L;

}  // namespace frq
