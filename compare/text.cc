#include "compare/text.h"

#include <charconv>
#include <cmath>

#include "system/printable_name.h"

namespace frq {

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char ch : text) {
    if (ch == '"') quoted += '"';
    quoted += ch;
  }
  quoted += '"';
  return quoted;
}

std::string RealField(std::optional<double> value) {
  if (!value || std::isnan(*value)) return std::string(NoValue);
  if (std::isinf(*value)) return *value > 0 ? std::string(InfiniteValue) : "-Inf";
  // Adding +0.0 turns -0.0 into +0.0 and changes no other value.
  const double shown = *value + 0.0;
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, shown);
  return std::string(buffer, result.ptr);
}

std::string IntegerField(std::optional<int64_t> value) {
  if (!value) return std::string(NoValue);
  return std::to_string(*value);
}

std::string WholeField(std::optional<long double> value) {
  if (!value) return std::string(NoValue);
  if (std::fabs(*value) <= 0x1p53L) return std::to_string(static_cast<int64_t>(*value));
  return RealField(static_cast<double>(*value));
}

std::string HtmlText(std::string_view text) {
  // Made printable first, as the console shows names: control bytes, C1
  // controls and bytes that are not UTF-8 become visible escapes.
  const std::string shown = PrintableName(text);
  std::string html;
  html.reserve(shown.size());
  for (const char ch : shown) {
    switch (ch) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      // An equals sign as a reference too, so that no name reads as an
      // attribute (src=...) even to a search of the page's text.
      case '=':
        html += "&#61;";
        break;
      default:
        html += ch;
    }
  }
  return html;
}

}  // namespace frq
