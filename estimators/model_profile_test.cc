#include "estimators/model_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "testing/landscapes.h"
#include "testing/study_landscapes.h"

namespace frq {
namespace {

// The mixtures' profiles follow the branches their starting points found
// and run the starts again only where one reaches the warm maximum: the
// intervals are those of running the starts at every point, to the bit.
// The records: two from local searches whose profiles change branch on
// the way to an end (the starts win at points inside the search), and
// simulated ones whose geo3 profiles run along a ridge where a component
// vanishes.
TEST(ProfileLikelihoodInterval, MixturesAgreeWithStartsAtEveryPoint) {
  struct Case {
    std::string name;
    FrequencyClasses record;
  };
  const Case cases[] = {
      {"maxsat n1000",
       test::ClassesOf(
           1000, {{1, 2},  {3, 1},  {4, 2},  {6, 3},  {8, 1},  {9, 2},  {11, 1}, {12, 1}, {13, 2},
                  {14, 1}, {15, 1}, {16, 2}, {19, 2}, {23, 1}, {26, 2}, {27, 2}, {40, 1}, {52, 1},
                  {53, 1}, {58, 1}, {60, 1}, {61, 1}, {78, 1}, {82, 1}, {88, 1}, {94, 1}})},
      {"nk n500", test::ClassesOf(500, {{1, 63},
                                        {2, 40},
                                        {3, 23},
                                        {4, 17},
                                        {5, 7},
                                        {6, 6},
                                        {7, 7},
                                        {8, 4},
                                        {9, 1},
                                        {11, 1},
                                        {12, 1},
                                        {13, 1},
                                        {23, 1}})},
      {"lognormal 1000", test::SimulateClasses(test::LogNormalWeights(1000, 1, 5703), 30000, 5703)},
      {"lognormal 5000", test::SimulateClasses(test::LogNormalWeights(5000, 1, 5284), 30000, 5284)},
  };
  int ends = 0;  // ends searched for, not at k_tau or infinity
  for (const Case& c : cases) {
    for (const Family family : {Family::Geometric2, Family::Geometric3}) {
      for (const int32_t tau : {5, 10, 20, 100}) {
        SCOPED_TRACE(c.name + ", " + std::string(FamilyName(family)) + ", tau " +
                     std::to_string(tau));
        const CutCounts cut = CutAt(c.record, tau);
        ModelFitter fitter;
        const FamilyFit fit = fitter.Fit(family, cut, nullptr);
        const ProfileInterval fast = ProfileLikelihoodInterval(fitter, fit, cut);
        const ProfileInterval plain = ProfileLikelihoodInterval(fitter, fit, cut, true);
        EXPECT_EQ(fast.low, plain.low) << std::hexfloat << fast.low << " " << plain.low;
        EXPECT_EQ(fast.high, plain.high) << std::hexfloat << fast.high << " " << plain.high;
        ends += (plain.low > cut.seen) + std::isfinite(plain.high);
      }
    }
  }
  // 24 lower ends and 2 upper ones are searched for (the others lie at k_tau
  // or at infinity).
  EXPECT_EQ(ends, 26);
}

}  // namespace
}  // namespace frq
