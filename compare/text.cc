#include "compare/text.h"

#include <charconv>
#include <cmath>

#include "system/printable_name.h"

namespace frq {

namespace {

// The length of the valid UTF-8 sequence that starts text[at], or 0 when
// none does there (a stray continuation byte, an overlong form, a
// surrogate, a code point above U+10FFFF, or a cut sequence).
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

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
  std::string html;
  html.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const char ch = text[at];
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      constexpr char Hex[] = "0123456789ABCDEF";
      const unsigned char byte = static_cast<unsigned char>(ch);
      html += "\\x";
      html += Hex[byte >> 4];
      html += Hex[byte & 15];
      ++at;
      continue;
    }
    if (length > 1) {
      html.append(text.substr(at, length));
    } else if (ch == '&') {
      html += "&amp;";
    } else if (ch == '<') {
      html += "&lt;";
    } else if (ch == '>') {
      html += "&gt;";
    } else if (ch == '"') {
      html += "&quot;";
    } else if (ch == '\'') {
      html += "&#39;";
    } else {
      html += PrintableName(text.substr(at, 1));  // control bytes as escapes
    }
    at += length;
  }
  return html;
}

}  // namespace frq
