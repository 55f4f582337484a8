/*
 * Checks the curve CSV's exact text on hand-made points, including the NA coverage after one
 * restart. It then checks that every numeric field of a real SamplingCurve parses as a number.
 */
#include "compare/curves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/fields.h"

namespace frq {
namespace {

using test::CsvFields;
using test::Lines;

TEST(CurvesCsv, OneLinePerPointInTheMainCsvsForms) {
  EXPECT_EQ(CurvesCsvHeader(),
            "file,m,method,k_m,k_m_low,k_m_high,coverage_m,coverage_m_low,coverage_m_high\n");
  // The m of 4294967294 is beyond the int32 range, so IntegerField must print it whole. The file
  // name holds a comma, so it must come out quoted.
  const std::vector<CurvePoint> points = {
      {1, CurveMethod::Interpolated, 1, 0.5L, 1.5L, 0.0L, 0.0L, 0.125L},
      {10, CurveMethod::Observed, 7, 4.375L, 9.625L, 0.65625L, 0.5L, 0.8125L},
      {4294967294, CurveMethod::Extrapolated, 206310.0625L, 205000, 207000, 1, 1, 1},
  };
  EXPECT_EQ(CurvesCsvRows("a,b.frq", points),
            "\"a,b.frq\",1,interpolated,1,0.5,1.5,0,0,0.125\n"
            "\"a,b.frq\",10,observed,7,4.375,9.625,0.65625,0.5,0.8125\n"
            "\"a,b.frq\",4294967294,extrapolated,206310.0625,205000,207000,1,1,1\n");
  // After one restart every coverage is 0/0.
  const std::vector<CurvePoint> one = {{1, CurveMethod::Observed, 1, 1, 1, 0, 0, 0},
                                       {2, CurveMethod::Extrapolated, 1, 1, 1, 0, 0, 0}};
  // Only the observed point has m = 1, yet the extrapolated line at m = 2 also gets NA, because
  // the observed point decides for every line.
  EXPECT_EQ(CurvesCsvRows("o.frq", one),
            "o.frq,1,observed,1,1,1,NA,NA,NA\n"
            "o.frq,2,extrapolated,1,1,1,NA,NA,NA\n");
}

TEST(CurvesCsv, EveryFieldOfARealCurveIsANumber) {
  // n = 10, f1 = 4, f2 = 3 to 20 restarts: 9 + 1 + 10 points.
  const SamplingCurve curve(FrequencyClasses{10, 7, {{1, 4}, {2, 3}}});
  const std::vector<std::string> lines = Lines(CurvesCsvRows("t.frq", curve.Points(20)));
  ASSERT_EQ(lines.size(), 20u);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const std::vector<std::string> fields = CsvFields(line);
    ASSERT_EQ(fields.size(), 9u);
    // Fields 3 to 8 are k_m through coverage_m_high. Each must be consumed whole by strtod, so an
    // NA there would fail the test.
    for (size_t i = 3; i < 9; ++i) {
      char* end = nullptr;
      std::strtod(fields[i].c_str(), &end);
      EXPECT_EQ(*end, '\0') << fields[i];
    }
  }
  // The tenth line is the observed point, at the file's own n = 10 with k = 7.
  EXPECT_EQ(lines[9].rfind("t.frq,10,observed,7,", 0), 0u);
  // The last line is the extrapolation to 20 restarts, and it must start with the expected k_m.
  EXPECT_EQ(lines[19].rfind("t.frq,20,extrapolated,8.88626004255686", 0), 0u);
}

}  // namespace
}  // namespace frq
