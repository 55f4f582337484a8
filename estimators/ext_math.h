// Extended-precision helpers shared by the estimators.
#pragma once

#include <cstdint>

namespace frq {

// The platform's natural logarithm and exponential in extended precision.
// They live out of line in a file compiled without the compiler's built-in
// versions, so that no call is ever folded at compile time: the folded value
// can differ from the library's in the last bit.
long double Ln(long double x);
long double Exp(long double x);

// Ln(x) for x >= 2, without the call. For every finite x whose distance
// from 1 is at least 0.29, the platform's logl runs exactly these two x87
// instructions (fldln2, then fyl2x: ln 2 times log2 x), so both give the
// same bits; ext_math_inline_test.cc checks that on the machine that builds
// the tool, on every whole number up to 2^20 and on non-integers up to 2^41.
// The sums of thousands of logarithms in the searches use it: the call
// costs about 1.6 times as much.
inline long double LnFromTwo(long double x) {
  long double result;
  asm("fldln2\n\tfxch %%st(1)\n\tfyl2x" : "=t"(result) : "0"(x) : "st(1)");
  return result;
}

// Nearest integer, ties to even, wrapped to 32 bits as a 32-bit store would.
int32_t Round(long double x);

}  // namespace frq
