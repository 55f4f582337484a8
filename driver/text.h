// Integers as the console and the table show them.
#pragma once

#include <cstdint>
#include <string>

namespace frq {

// Plain decimal: a minus sign when negative, no padding.
std::string Decimal(int64_t value);

}  // namespace frq
