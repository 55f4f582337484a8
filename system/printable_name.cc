#include "system/printable_name.h"

namespace frq {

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
      case '\r':
        shown += "\\r";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\t':
        shown += "\\t";
        break;
      case 27:
        shown += "\\e";
        break;
      default:
        shown += "\\x";
        shown += Hex[byte >> 4];
        shown += Hex[byte & 15];
    }
  }
  return shown;
}

}  // namespace frq
