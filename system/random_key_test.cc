#include "system/random_key.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace frq {
namespace {

// Every draw is a new key: no two of 100 alike, and none the fixed key of
// the tests (0, 0). A constant, or a key drawn from too few bits, fails.
TEST(DrawRandomKey, DrawsANewKeyEachTime) {
  std::set<std::pair<uint64_t, uint64_t>> keys;
  for (int i = 0; i < 100; ++i) {
    const RandomKey key = DrawRandomKey();
    EXPECT_NE(key.first | key.second, 0u);
    keys.insert({key.first, key.second});
  }
  EXPECT_EQ(keys.size(), 100u);
}

}  // namespace
}  // namespace frq
