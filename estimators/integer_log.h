// Logarithms of whole numbers for the census objective's sums, kept in one
// window of consecutive arguments: the sums a search computes lie close
// together and share most of their terms.
#pragma once

#include <cstdint>

namespace frq {

// ln first + ln (first + 1) + ... + ln last, added in increasing order from 0
// and rounded after each addition, exactly as a loop over Ln would give it.
// Empty (0) when last < first.
long double SumOfIntegerLogs(int64_t first, int64_t last);

// Ln(c) for a whole number c.
long double IntegerLog(int64_t c);

}  // namespace frq
