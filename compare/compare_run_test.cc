#include "compare/compare_run.h"

#include <gtest/gtest.h>

namespace frq {
namespace {

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(JoinPath("d", "x.frq"), "d/x.frq");
  EXPECT_EQ(JoinPath("d/", "x.frq"), "d/x.frq");
  EXPECT_EQ(JoinPath("/", "x.frq"), "/x.frq");
}

}  // namespace
}  // namespace frq
