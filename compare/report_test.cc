#include "compare/report.h"

#include <gtest/gtest.h>

namespace frq {
namespace {

TEST(Report, Placeholder) {}

}  // namespace
}  // namespace frq
