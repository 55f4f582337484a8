#include "compare/svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>

namespace frq {

namespace {

// The look of each class, in the order of the cascade: a later rule
// overrides an earlier one where both apply, in the style sheet as in the
// attributes. "text" applies to every <text> (and, in the style sheet,
// loses to any class, as an element's selector does).
struct StyleRule {
  std::string_view name;
  std::string_view declarations;  // "property:value;..."
};
constexpr StyleRule StyleRules[] = {
    {"text", "fill:#222;font-family:sans-serif;font-size:12px"},
    {"title", "font-size:13px;font-weight:bold"},
    {"note", "fill:#444;font-style:italic"},
    {"absent", "fill:#999"},
    {"grid", "stroke:#e2e2e2;stroke-width:1"},
    {"axis", "stroke:#333;stroke-width:1"},
    {"strip", "fill:#f5f5f5"},
    {"band", "fill:#bcd0ea;stroke:none"},
    {"curve", "fill:none;stroke:#133e7c;stroke-width:2.4;stroke-linejoin:round"},
    {"extrapolated", "stroke-dasharray:7 4"},
    {"guide", "fill:none;stroke:#666;stroke-width:1.1;stroke-dasharray:2 3"},
    {"goal", "fill:none;stroke:#b8461b;stroke-width:1.4;stroke-dasharray:5 3"},
    {"observed", "fill:#000;stroke:#fff;stroke-width:1.5"},
    {"mark", "fill:#222;stroke:none"},
    {"open", "fill:#fff;stroke:#222;stroke-width:1.6"},
    {"whisker", "stroke:#222;stroke-width:1.4"},
    {"legend", "fill:#fff;fill-opacity:0.9;stroke:#bbb"},
    {"other", "fill:none;stroke:#b4b4b4;stroke-width:1"},
    {"series", "fill:none;stroke-width:2;stroke-linejoin:round"},
    {"ink0", "stroke:#0072b2"},
    {"ink1", "stroke:#d55e00"},
    {"ink2", "stroke:#009e73"},
    {"ink3", "stroke:#cc79a7"},
    {"ink4", "stroke:#e69f00"},
    {"ink5", "stroke:#56b4e9"},
    {"ink6", "stroke:#222222"},
    {"ink7", "stroke:#8c564b"},
    {"ink8", "stroke:#7b3294"},
    {"ink9", "stroke:#a6761d"},
    {"ink10", "stroke:#666600"},
    {"ink11", "stroke:#e7298a"},
    {"fill0", "fill:#0072b2"},
    {"fill1", "fill:#d55e00"},
    {"fill2", "fill:#009e73"},
    {"fill3", "fill:#cc79a7"},
    {"fill4", "fill:#e69f00"},
    {"fill5", "fill:#56b4e9"},
    {"fill6", "fill:#222222"},
    {"fill7", "fill:#8c564b"},
    {"fill8", "fill:#7b3294"},
    {"fill9", "fill:#a6761d"},
    {"fill10", "fill:#666600"},
    {"fill11", "fill:#e7298a"},
};
static_assert(std::size(StyleRules) == 19 + 2 * SeriesColours);

// Whether the space-separated `classes` hold `name`.
bool HasClass(std::string_view classes, std::string_view name) {
  while (!classes.empty()) {
    const size_t space = classes.find(' ');
    if (classes.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    classes.remove_prefix(space + 1);
  }
  return false;
}

Html Points(const std::vector<PlotPoint>& points) {
  Html text;
  bool first = true;
  for (const auto& [x, y] : points) {
    if (!first) text += " ";
    first = false;
    text += Coordinate(x);
    text += ",";
    text += Coordinate(y);
  }
  return text;
}

// `value` with `decimals` decimals.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

HtmlView AnchorName(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::Start:
      return "start";
    case TextAnchor::Middle:
      return "middle";
    case TextAnchor::End:
      return "end";
  }
  return "start";
}

}  // namespace

Html SvgStyleSheet() {
  Html sheet;
  for (const StyleRule& rule : StyleRules) {
    sheet += rule.name == "text" ? HtmlView("svg text{") : HtmlView("svg .");
    if (rule.name != "text") {
      sheet += EscapeHtml(rule.name);
      sheet += "{";
    }
    sheet += EscapeHtml(rule.declarations);
    sheet += "}\n";
  }
  return sheet;
}

Html StyleAttributes(std::string_view classes, bool text) {
  // Each property once, at the value of the last rule that sets it.
  std::vector<std::pair<std::string_view, std::string_view>> look;
  for (const StyleRule& rule : StyleRules) {
    if (rule.name == "text" ? !text : !HasClass(classes, rule.name)) continue;
    std::string_view declarations = rule.declarations;
    while (!declarations.empty()) {
      const size_t end = std::min(declarations.find(';'), declarations.size());
      const std::string_view declaration = declarations.substr(0, end);
      const size_t colon = declaration.find(':');
      const std::string_view property = declaration.substr(0, colon);
      const std::string_view value = declaration.substr(colon + 1);
      const auto same = std::find_if(look.begin(), look.end(),
                                     [&](const auto& entry) { return entry.first == property; });
      if (same != look.end()) {
        same->second = value;
      } else {
        look.emplace_back(property, value);
      }
      declarations.remove_prefix(std::min(end + 1, declarations.size()));
    }
  }
  Html attributes;
  for (const auto& [property, value] : look) {
    attributes += " ";
    attributes += EscapeHtml(property);
    attributes += "=\"";
    attributes += EscapeHtml(value);
    attributes += "\"";
  }
  return attributes;
}

double TickStep(double span, int most) {
  double power = 1;
  while (power * most < span) power *= 10;
  while (power / 10 * most >= span) power /= 10;
  // Now span / power <= most < 10 span / power: a tenth, a fifth or a half
  // of power, or power itself.
  for (const double divisor : {10.0, 5.0, 2.0}) {
    if (span / (power / divisor) <= most) return power / divisor;
  }
  return power;
}

std::vector<double> TickValues(double top, double step) {
  std::vector<double> values;
  for (int i = 0;; ++i) {
    const double value = i * step;
    if (value > top * (1 + 1e-9)) break;
    values.push_back(value);
  }
  return values;
}

Html TickLabel(double value, double step, double top) {
  struct Unit {
    double size;
    double from;  // the top from which the axis counts in it
    HtmlView suffix;
  };
  constexpr Unit Units[] = {
      {1e12, 1e12, "T"}, {1e9, 1e9, "G"}, {1e6, 1e6, "M"}, {1e3, 1e4, "k"}, {1, 0, ""}};
  if (value == 0) return Html("0");
  for (const Unit& unit : Units) {
    if (top < unit.from) continue;
    // The decimals that show every multiple of the step in this unit.
    int decimals = 0;
    for (double scaled = step / unit.size; decimals < 6; scaled *= 10, ++decimals) {
      if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
    }
    return DigitsHtml(Fixed(value / unit.size, decimals)) + unit.suffix;
  }
  return DigitsHtml(Fixed(value, 0));
}

Html Coordinate(double value) {
  std::string text = Fixed(value, 1);
  if (text == "-0.0") return Html("0");
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return DigitsHtml(text);
}

Svg::Svg(double width, double height, HtmlView label, SvgStyle style) : style_(style) {
  text_ += "<svg ";
  if (style_ == SvgStyle::Standalone) text_ += "xmlns=\"http://www.w3.org/2000/svg\" ";
  text_ += "width=\"";
  text_ += Coordinate(width);
  text_ += "\" height=\"";
  text_ += Coordinate(height);
  text_ += "\" viewBox=\"0 0 ";
  text_ += Coordinate(width);
  text_ += " ";
  text_ += Coordinate(height);
  text_ += "\" role=\"img\" aria-label=\"";
  text_ += label;
  text_ += "\">\n";
  if (style_ == SvgStyle::Standalone) {
    // A name for viewers, and a page of its own: no viewer's background
    // shows through.
    text_ += "<title>";
    text_ += label;
    text_ += "</title>\n<rect width=\"";
    text_ += Coordinate(width);
    text_ += "\" height=\"";
    text_ += Coordinate(height);
    text_ += "\" fill=\"#fff\"/>\n";
  }
}

void Svg::AppendLook(HtmlView css_class, bool text) {
  if (style_ == SvgStyle::Standalone) {
    text_ += StyleAttributes(css_class.Markup(), text);
    return;
  }
  if (css_class.Markup().empty()) return;
  text_ += " class=\"";
  text_ += css_class;
  text_ += "\"";
}

void Svg::Line(double x1, double y1, double x2, double y2, HtmlView css_class) {
  text_ += "<line x1=\"";
  text_ += Coordinate(x1);
  text_ += "\" y1=\"";
  text_ += Coordinate(y1);
  text_ += "\" x2=\"";
  text_ += Coordinate(x2);
  text_ += "\" y2=\"";
  text_ += Coordinate(y2);
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::Rect(double x, double y, double width, double height, HtmlView css_class) {
  text_ += "<rect x=\"";
  text_ += Coordinate(x);
  text_ += "\" y=\"";
  text_ += Coordinate(y);
  text_ += "\" width=\"";
  text_ += Coordinate(width);
  text_ += "\" height=\"";
  text_ += Coordinate(height);
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::Polyline(const std::vector<PlotPoint>& points, HtmlView css_class) {
  if (points.empty()) return;
  text_ += "<polyline points=\"";
  text_ += Points(points);
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::Polygon(const std::vector<PlotPoint>& points, HtmlView css_class) {
  if (points.empty()) return;
  text_ += "<polygon points=\"";
  text_ += Points(points);
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::Circle(double x, double y, double radius, HtmlView css_class) {
  text_ += "<circle cx=\"";
  text_ += Coordinate(x);
  text_ += "\" cy=\"";
  text_ += Coordinate(y);
  text_ += "\" r=\"";
  text_ += Coordinate(radius);
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::Text(double x, double y, HtmlView text, HtmlView css_class, TextAnchor anchor,
               double rotate) {
  text_ += "<text x=\"";
  text_ += Coordinate(x);
  text_ += "\" y=\"";
  text_ += Coordinate(y);
  text_ += "\"";
  if (anchor != TextAnchor::Start) {
    text_ += " text-anchor=\"";
    text_ += AnchorName(anchor);
    text_ += "\"";
  }
  if (rotate != 0) {
    text_ += " transform=\"rotate(";
    text_ += Coordinate(rotate);
    text_ += " ";
    text_ += Coordinate(x);
    text_ += " ";
    text_ += Coordinate(y);
    text_ += ")\"";
  }
  AppendLook(css_class, true);
  text_ += ">";
  text_ += text;
  text_ += "</text>\n";
}

void Svg::Path(HtmlView data, HtmlView css_class) {
  if (data.Markup().empty()) return;
  text_ += "<path d=\"";
  text_ += data;
  text_ += "\"";
  AppendLook(css_class);
  text_ += "/>\n";
}

void Svg::BeginGroup(HtmlView title, HtmlView css_class) {
  text_ += "<g";
  AppendLook(css_class);
  text_ += "><title>";
  text_ += title;
  text_ += "</title>\n";
}

void Svg::EndGroup() { text_ += "</g>\n"; }

Html Svg::Finish() {
  text_ += "</svg>\n";
  return std::move(text_);
}

}  // namespace frq
