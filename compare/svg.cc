#include "compare/svg.h"

#include <charconv>
#include <cmath>

#include "compare/text.h"

namespace frq {

namespace {

std::string ClassAttribute(std::string_view css_class) {
  if (css_class.empty()) return "";
  return " class=\"" + HtmlText(css_class) + "\"";
}

std::string Points(const std::vector<PlotPoint>& points) {
  std::string text;
  for (const auto& [x, y] : points) {
    if (!text.empty()) text += ' ';
    text += Coordinate(x);
    text += ',';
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

}  // namespace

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

std::string TickLabel(double value, double step, double top) {
  struct Unit {
    double size;
    double from;  // the top from which the axis counts in it
    const char* suffix;
  };
  constexpr Unit Units[] = {
      {1e12, 1e12, "T"}, {1e9, 1e9, "G"}, {1e6, 1e6, "M"}, {1e3, 1e4, "k"}, {1, 0, ""}};
  if (value == 0) return "0";
  for (const Unit& unit : Units) {
    if (top < unit.from) continue;
    // The decimals that show every multiple of the step in this unit.
    int decimals = 0;
    for (double scaled = step / unit.size; decimals < 6; scaled *= 10, ++decimals) {
      if (std::fabs(scaled - std::round(scaled)) < 1e-6 * scaled) break;
    }
    return Fixed(value / unit.size, decimals) + unit.suffix;
  }
  return Fixed(value, 0);
}

std::string Coordinate(double value) {
  std::string text = Fixed(value, 1);
  if (text == "-0.0") return "0";
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

Svg::Svg(double width, double height, std::string_view label) {
  text_ = "<svg width=\"" + Coordinate(width) + "\" height=\"" + Coordinate(height) +
          "\" viewBox=\"0 0 " + Coordinate(width) + " " + Coordinate(height) +
          "\" role=\"img\" aria-label=\"" + HtmlText(label) + "\">\n";
}

void Svg::Line(double x1, double y1, double x2, double y2, std::string_view css_class) {
  text_ += "<line x1=\"" + Coordinate(x1) + "\" y1=\"" + Coordinate(y1) + "\" x2=\"" +
           Coordinate(x2) + "\" y2=\"" + Coordinate(y2) + "\"" + ClassAttribute(css_class) + "/>\n";
}

void Svg::Rect(double x, double y, double width, double height, std::string_view css_class) {
  text_ += "<rect x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\" width=\"" +
           Coordinate(width) + "\" height=\"" + Coordinate(height) + "\"" +
           ClassAttribute(css_class) + "/>\n";
}

void Svg::Polyline(const std::vector<PlotPoint>& points, std::string_view css_class) {
  if (points.empty()) return;
  text_ += "<polyline points=\"" + Points(points) + "\"" + ClassAttribute(css_class) + "/>\n";
}

void Svg::Polygon(const std::vector<PlotPoint>& points, std::string_view css_class) {
  if (points.empty()) return;
  text_ += "<polygon points=\"" + Points(points) + "\"" + ClassAttribute(css_class) + "/>\n";
}

void Svg::Circle(double x, double y, double radius, std::string_view css_class) {
  text_ += "<circle cx=\"" + Coordinate(x) + "\" cy=\"" + Coordinate(y) + "\" r=\"" +
           Coordinate(radius) + "\"" + ClassAttribute(css_class) + "/>\n";
}

void Svg::Text(double x, double y, std::string_view text, std::string_view css_class,
               std::string_view anchor, double rotate) {
  text_ += "<text x=\"" + Coordinate(x) + "\" y=\"" + Coordinate(y) + "\"";
  if (anchor != "start") text_ += " text-anchor=\"" + HtmlText(anchor) + "\"";
  if (rotate != 0) {
    text_ += " transform=\"rotate(" + Coordinate(rotate) + " " + Coordinate(x) + " " +
             Coordinate(y) + ")\"";
  }
  text_ += ClassAttribute(css_class) + ">" + HtmlText(text) + "</text>\n";
}

void Svg::BeginGroup(std::string_view title, std::string_view css_class) {
  text_ += "<g" + ClassAttribute(css_class) + "><title>" + HtmlText(title) + "</title>\n";
}

void Svg::EndGroup() { text_ += "</g>\n"; }

std::string Svg::Finish() {
  text_ += "</svg>\n";
  return std::move(text_);
}

}  // namespace frq
