#include "driver/estimate_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "estimators/estimate.h"
#include "testing/captured_pipes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

const std::string TwoLines = "first\nsecond\n";

// Every path of a whole file's report is compared byte for byte by the
// end-to-end tests; this one reaches the bootstrap outcomes that no file can
// (an overflow inside the bootstrap) and the rounding of its result.
TEST(ReportBootstrap, TurnsEachOutcomeIntoItsLines) {
  // The text continues the line "Bootstrapping..." began. An overflow counts
  // one overflow; an inconsistency one error and a pause of one line; with
  // no mark the result is rounded, ties to even.
  struct Case {
    const char* label;
    EstimateFlags flags;
    double result;
    std::string output;
    Estimate B;
    int32_t overflows, errors;
    std::string unread;
  };
  const Case cases[] = {
      {"overflow",
       {true, false},
       2.0,
       "OVERFLOW !!!\r\n Bootstrap estimate: -1\r\n",
       -1,
       5,
       7,
       TwoLines},
      {"inconsistent",
       {false, true},
       2.0,
       "ERROR in Bootstrap!!!\r\nPress Enter to proceed\r\n Bootstrap estimate: -2\r\n",
       -2,
       4,
       8,
       "second\n"},
      {"2.345", {}, 2.345, " Bootstrap estimate: 2\r\n", 2, 4, 7, TwoLines},
      {"2.5", {}, 2.5, " Bootstrap estimate: 2\r\n", 2, 4, 7, TwoLines},
      {"3.5", {}, 3.5, " Bootstrap estimate: 4\r\n", 4, 4, 7, TwoLines},
      {"2.5000000000000004",
       {},
       2.5000000000000004,
       " Bootstrap estimate: 3\r\n",
       3,
       4,
       7,
       TwoLines},
      {"0.4", {}, 0.4, " Bootstrap estimate: 0\r\n", 0, 4, 7, TwoLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::CapturedPipes pipes(TwoLines);
    Console console(pipes.output_fd(), pipes.input_fd());
    RunCounters counters{4, 7};
    Estimate B = -1;
    EXPECT_EQ(ReportBootstrap(c.flags, c.result, counters, console, B), std::nullopt);
    EXPECT_EQ(pipes.Output(), c.output);
    EXPECT_EQ(B, c.B);
    EXPECT_EQ(counters.overflows, c.overflows);
    EXPECT_EQ(counters.errors, c.errors);
    EXPECT_EQ(pipes.UnreadInput(), c.unread);
  }
}

}  // namespace
}  // namespace frq
