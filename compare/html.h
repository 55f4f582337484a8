// Markup for the HTML report, as a type. Text becomes Html only through
// EscapeHtml (or, for the text of a number, DigitsHtml, which escapes
// whatever is not one), and markup of the code's own only from a string
// literal, checked when compiled: nothing else converts to markup, so text
// that was not escaped cannot reach the page.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace frq {

class Html;

// Markup held elsewhere: a string literal of the code (or a constant array
// ended by its NUL, as the embedded style sheet and script are), taken at
// compile time, or an Html's. What the writers of the page take.
class HtmlView {
#if defined(__clang__)
  // clang (14, and 16 too) destroys a temporary twice when an immediate
  // (consteval) call shares its full expression, as in
  // svg.Polygon({...}, "mark"): a double free, found by fuzzing the report
  // built by clang. Under clang the constructor is constexpr and an array
  // without its NUL ends the run; GCC, which builds the programs, still
  // refuses it when compiling.
  [[noreturn]] static void ArrayWithoutItsNul() { std::abort(); }
#define FRQ_LITERAL_MARKUP constexpr
#else
  // Not constexpr: a call to it stops the compilation.
  static void ArrayWithoutItsNul();
#define FRQ_LITERAL_MARKUP consteval
#endif

 public:
  template <size_t N>
  FRQ_LITERAL_MARKUP HtmlView(const char (&literal)[N]) : markup_(literal, N - 1) {
    if (literal[N - 1] != '\0') ArrayWithoutItsNul();
  }
  HtmlView(const Html& html);

  std::string_view Markup() const { return markup_; }

 private:
  std::string_view markup_;
};

// Markup of its own.
class Html {
 public:
  Html() = default;
  explicit Html(HtmlView markup) : markup_(markup.Markup()) {}

  Html& operator+=(HtmlView more) {
    markup_ += more.Markup();
    return *this;
  }

  const std::string& Markup() const { return markup_; }
  std::string Release() && { return std::move(markup_); }

 private:
  friend Html EscapeHtml(std::string_view text);
  friend Html DigitsHtml(std::string_view text);
  struct Escaped {};
  Html(Escaped, std::string markup) : markup_(std::move(markup)) {}

  std::string markup_;
};

inline HtmlView::HtmlView(const Html& html) : markup_(html.Markup()) {}

inline Html operator+(Html first, const Html& second) { return std::move(first += second); }
inline Html operator+(Html first, HtmlView second) { return std::move(first += second); }
inline Html operator+(HtmlView first, const Html& second) { return Html(first) += second; }

// `text` as HTML text or attribute value: made printable as the console
// shows names (PrintableName: control bytes, C1 controls and bytes that
// are not UTF-8 as visible escapes), then & < > " ' = as character
// references, so that a file name can neither end the text it stands in
// nor be misread by the browser.
Html EscapeHtml(std::string_view text);

// The text of a number (digits, a sign, a point, an exponent's e) as it
// stands, any other text through EscapeHtml: the markup EscapeHtml gives,
// without its cost for the many numbers of a page.
Html DigitsHtml(std::string_view text);

}  // namespace frq
