/*
 * Decimal text of integers, by std::to_chars.
 */
#include "driver/text.h"

#include <charconv>

namespace frq {

std::string Decimal(int64_t value) {
  // Holds 19 digits and a sign.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

}  // namespace frq
