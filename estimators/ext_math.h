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

// Nearest integer, ties to even, wrapped to 32 bits as a 32-bit store would.
int32_t Round(long double x);

}  // namespace frq
