// Quadruple precision (113-bit significand, in software) for the few
// decisions that extended precision leaves open: a likelihood within its
// rounding bound of a threshold or of its neighbour. Only the sign of such a
// value is used, never its bits, so the platform's last digits do not
// matter here; ln and ln(1 + x) are libquadmath's, linked statically.
#pragma once

namespace frq {

using Quad = __float128;

extern "C" {
Quad logq(Quad x) noexcept;
Quad log1pq(Quad x) noexcept;
}

// 2^-113: half a unit in the last place of 1.
inline constexpr long double QuadRoundoff = 0x1p-113L;

// The sum of two extended values, exact in Quad: a constant written as its
// nearest extended value and the remainder.
inline Quad QuadOf(long double high, long double low) {
  return static_cast<Quad>(high) + static_cast<Quad>(low);
}

}  // namespace frq
