// The bootstrap's sliding window over the generator's draws, and the draw
// index formed in integers, against the straightforward reference (every
// draw made through the generator), bit for bit, with the random state
// after each call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "estimators/bootstrap.h"
#include "estimators/estimate.h"
#include "estimators/random_source.h"
#include "input/frequency_table.h"
#include "testing/landscapes.h"
#include "testing/reference_estimators.h"
#include "testing/sweeps.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// One bootstrap call of each, from states that have the same value.
testing::AssertionResult SameBootstrap(const FrequencyTable& table, Estimate M, int32_t B,
                                       RandomState& fast_state, RandomState& straight_state) {
  EstimateFlags fast_flags;
  EstimateFlags straight_flags;
  const uint32_t before = fast_state.value;
  const double fast = BootstrapEstimate(table, M, B, fast_flags, fast_state);
  const double straight = reference::BootstrapEstimate(table, M, B, straight_flags, straight_state);
  const bool same_flags = fast_flags.overflow == straight_flags.overflow &&
                          fast_flags.inconsistent == straight_flags.inconsistent;
  // A result that carries a mark has no meaning, and is not compared.
  const bool marked = straight_flags.overflow || straight_flags.inconsistent;
  if (same_flags && fast_state.value == straight_state.value &&
      (marked || SameBits(fast, straight))) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "n = " << table.n << ", k = " << table.k << ", B = " << B << ", from state " << before
         << ": " << fast << " vs " << straight << ", state " << fast_state.value << " vs "
         << straight_state.value << ", overflow " << fast_flags.overflow << " vs "
         << straight_flags.overflow << ", inconsistent " << fast_flags.inconsistent << " vs "
         << straight_flags.inconsistent;
}

std::unique_ptr<FrequencyTable> Simulated(int32_t n, int32_t optima, double skew, uint64_t seed) {
  auto table = std::make_unique<FrequencyTable>();
  SimulateRestarts(n, optima, skew, seed, *table);
  return table;
}

// The state `steps` draws before the generator reaches the redraw state.
RandomState BeforeRedraw(int steps) { return Advanced(RandomState{RedrawState}, 65536 - steps); }

// Every n up to 64 (where the replicates draw less than one period, and
// the window covers only the starts it needs), three shapes each: all
// optima visited once (whose resamples can reach d = n, and from n = 3 on
// the census of n in n overflows in the middle of the replicates), a
// landscape, and one optimum. The states run on from call to call.
TEST(BootstrapFastPath, EveryRestartCountUpTo64) {
  RandomState fast_state;
  RandomState straight_state;
  for (int32_t n = 1; n <= 64; ++n) {
    const auto singletons = TableOf(n, {{1, n}});
    const auto landscape = Simulated(n, n / 2 + 1, 0.5, static_cast<uint64_t>(n));
    const auto single = TableOf(n, {{n, 1}});
    for (const FrequencyTable* table : {singletons.get(), landscape.get(), single.get()}) {
      ASSERT_TRUE(SameBootstrap(*table, table->k, BootstrapReplicates, fast_state, straight_state));
    }
  }
}

// Restart counts spread up to 30000, from states spread over the whole
// period, with the state carried on; a few replicates each (more than a
// period of draws from n = 13108 on), and the full 1000 for some.
TEST(BootstrapFastPath, SpreadOutRestartCountsFromAcrossThePeriod) {
  struct Case {
    int32_t n, optima, B;
  };
  const Case cases[] = {{65, 40, 1000},    {66, 66, 1000},    {200, 150, 1000},  {1000, 300, 1000},
                        {3000, 2000, 200}, {4097, 100, 17},   {13107, 9000, 6},  {20059, 20000, 4},
                        {21845, 5000, 4},  {29999, 60000, 3}, {30000, 34300, 3}, {30000, 30, 5}};
  TestRandom random(23);
  RandomState fast_state;
  RandomState straight_state;
  for (int pass = 0; pass < (FullSweeps ? 3 : 1); ++pass) {
    for (const Case& c : cases) {
      const auto table = Simulated(c.n, c.optima, random.Unit(), random.Next());
      if (random.Between(0, 1) == 0) {
        fast_state.value = straight_state.value = static_cast<uint32_t>(random.Between(0, 65535));
      }
      ASSERT_TRUE(SameBootstrap(*table, table->k, c.B, fast_state, straight_state));
    }
  }
}

// Replicates whose draws meet the redraw state: as the first draw, the last
// (the replicate then takes n + 1 steps), just after the last, and the
// call that starts from the redraw state itself; then replicates that
// wrap round the period more than once.
TEST(BootstrapFastPath, StartsAtAndAroundTheRedrawState) {
  for (const int32_t n : {1, 2, 5, 64, 1000, 30000}) {
    const auto table = Simulated(n, n, 0.0, 99);
    for (const int steps : {0, 1, 2, 3, n - 1, n, n + 1, n + 2, 2 * n, 2 * n + 1}) {
      for (const int32_t B : {1, 2, 3}) {
        RandomState fast_state = BeforeRedraw(steps);
        RandomState straight_state = fast_state;
        ASSERT_TRUE(SameBootstrap(*table, table->k, B, fast_state, straight_state))
            << "starting " << steps << " draws before the redraw state";
      }
    }
  }
}

// A census overflow stops the replicates; the state is where the
// overflowing replicate ended, not where all of them would have.
TEST(BootstrapFastPath, OverflowLeavesTheStateAfterItsReplicate) {
  for (const int32_t n : {3, 4, 5, 6}) {
    const auto table = TableOf(n, {{1, n}});
    for (const int steps : {0, 1, 7, 500, 20000}) {
      RandomState fast_state = BeforeRedraw(steps);
      RandomState straight_state = fast_state;
      EstimateFlags flags;
      reference::BootstrapEstimate(*table, n, BootstrapReplicates, flags, straight_state);
      ASSERT_TRUE(flags.overflow) << "n = " << n << ": the premise fails, no replicate overflows";
      straight_state = fast_state;
      ASSERT_TRUE(SameBootstrap(*table, n, BootstrapReplicates, fast_state, straight_state));
    }
  }
}

// Tables the visit list cannot serve: marked before any draw, the state
// unchanged; and one whose visits overshoot n, where the last optimum is
// drawn only through its first visits.
TEST(BootstrapFastPath, TablesTheVisitListCannotServe) {
  struct Case {
    const char* what;
    std::unique_ptr<FrequencyTable> table;
  };
  const Case cases[] = {
      {"k counts an optimum twice", TableOf(10, {{2, 1}, {2, 1}, {6, 1}})},
      {"visits short of n", TableOf(10, {{3, 1}, {40, 1}})},
      {"more optima than the tables hold", TableOf(30000, {{1, 30001}})},
      {"visits overshoot n", TableOf(10, {{3, 2}, {5, 1}})},
      {"no restarts", TableOf(0, {{1, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RandomState fast_state{12345};
    RandomState straight_state{12345};
    ASSERT_TRUE(SameBootstrap(*c.table, 3, BootstrapReplicates, fast_state, straight_state));
  }
}

// Trunc(m u) + 1 for every state's u and every m up to MaxRestarts, against
// u from the reference generator. The products are formed exactly, in
// 128-bit integers (u is a 53-bit integer over a power of two), adding u
// once per m; the few products within 2^-40 below an integer, which the
// extended product might round up to it, take the reference's draw itself.
TEST(DrawIndex, EveryStateForEveryRestartCount) {
  __extension__ typedef unsigned __int128 Wide;
  std::vector<double> u_of(65536);
  std::vector<uint32_t> before(65536);
  RandomState state;
  for (int step = 0; step < 65536; ++step) {
    const uint32_t previous = state.value;
    const double u = reference::LcgNext(state);
    u_of[state.value] = u;
    before[state.value] = previous;
  }
  const uint32_t state_stride = FullSweeps ? 1 : 61;
  for (uint32_t s = 0; s < 65536; s += state_stride) {
    if (s == RedrawState) continue;
    int exponent = 0;
    const double fraction = std::frexp(u_of[s], &exponent);
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // u = mantissa / 2^shift, shift from 53 to 69
    const Wide near_next = ((Wide{1} << 40) - 1) << (shift - 40);
    const Wide fraction_mask = (Wide{1} << shift) - 1;
    Wide product = 0;
    for (int32_t m = 1; m <= MaxRestarts; ++m) {
      product += mantissa;
      int32_t expected = static_cast<int32_t>(product >> shift) + 1;
      if ((product & fraction_mask) >= near_next) {
        RandomState draw{before[s]};
        expected = reference::DrawIndex(draw, m);
      }
      if (IndexOfState(s, m) != expected) {
        FAIL() << "state " << s << ", m = " << m << ": " << IndexOfState(s, m) << " vs "
               << expected;
      }
    }
  }
}

// The known pair where the twice-rounded u decides: state 48127 (u one unit
// above the correctly rounded quotient) and m = 3855, index 2832; and the
// state 21845 with m = 3, index 1, not 2.
TEST(DrawIndex, ExactMultiplesFollowTheRoundedUniform) {
  EXPECT_EQ(IndexOfState(48127, 3855), 2832);
  EXPECT_EQ(IndexOfState(21845, 3), 1);
}

}  // namespace
}  // namespace frq
