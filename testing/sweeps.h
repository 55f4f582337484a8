// Support for the sweeps that hold the fast paths to the straightforward
// reference: bit-for-bit comparison, and how densely the long sweeps run.
#pragma once

#include <cstring>

namespace frq::test {

// The long sweeps run in full only in the optimised build without
// sanitizers (CMake defines FRQ_FULL_SWEEPS there); elsewhere they take a
// spread-out share of their cases, to keep the sanitizer run short.
#ifdef FRQ_FULL_SWEEPS
constexpr bool FullSweeps = true;
#else
constexpr bool FullSweeps = false;
#endif

// Every bit of the 80-bit extended value, or of the double.
inline bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }
inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace frq::test
