// The run's only source of chance: a 16-bit linear congruential generator
// and a uniform draw of an index built on it.
#pragma once

#include <cstdint>

namespace frq {

// One state for the whole run: an integer from 0 to 65535, 0 at program
// start, never reset or reseeded.
struct RandomState {
  uint32_t value = 0;
};

// The successor of a state: (25173 s + 13849) mod 65536.
constexpr uint32_t NextState(uint32_t s) { return (25173u * s + 13849u) & 0xFFFFu; }

// The state whose u is 1.0: a draw that reaches it is made again.
constexpr uint32_t RedrawState = 65535;

// Trunc(m u) + 1 for the u of `state`, formed as DrawIndex forms it.
int32_t IndexOfUniform(uint32_t state, int32_t m);

// The index that DrawIndex(., m) yields when the generator reaches `state`
// (any state but RedrawState), for 1 <= m <= MaxRestarts, in integers.
// The double u lies within 2^-52 u of s / 65535, so m u lies within
// 30000 x 2^-52 < 7e-12 of m s / 65535, and the extended product rounds it
// by less than 2e-15. Unless m s is a multiple of 65535, m s / 65535 lies at
// least 1/65535 from every integer, and Trunc(m u) is the integer quotient.
// At the multiples the side of the integer on which u fell decides (m = 3,
// s = 21845 gives 1, not 2), and the index is formed from u itself.
inline int32_t IndexOfState(uint32_t state, int32_t m) {
  const uint32_t product = static_cast<uint32_t>(m) * state;
  const uint32_t whole = product / 65535;
  if (product != whole * 65535) return static_cast<int32_t>(whole) + 1;
  return IndexOfUniform(state, m);
}

// The generator and its draw one step at a time. The bootstrap takes its
// draws along the generator's period through IndexOfState instead; these
// are the rules that reading follows, exposed for tests.

// Advances the state (s' = (25173 s + 13849) mod 65536) and returns
// u = s' / 65535, rounded first to extended and then to double precision.
double LcgNext(RandomState& state);

// A uniform index from 1 to m (1 <= m <= 30000): Trunc(m u) + 1, drawn again
// when u = 1.0 gives m + 1.
int32_t DrawIndex(RandomState& state, int32_t m);

}  // namespace frq
