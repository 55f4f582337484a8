#include "driver/text.h"

#include <charconv>

namespace frq {

std::string Decimal(int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

std::string PrintableName(std::string_view name) {
  constexpr char Hex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(name.size());
  for (const char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= 32 && byte != 127) {
      shown += ch;
      continue;
    }
    switch (byte) {
      case '\r': shown += "\\r"; break;
      case '\n': shown += "\\n"; break;
      case '\t': shown += "\\t"; break;
      case 27: shown += "\\e"; break;
      default:
        shown += "\\x";
        shown += Hex[byte >> 4];
        shown += Hex[byte & 15];
    }
  }
  return shown;
}

}  // namespace frq
