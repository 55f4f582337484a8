// A small writer of SVG plots: elements whose look comes from one table of
// styles, either through their class and the page's style sheet (the HTML
// report) or as presentation attributes of their own (a standalone figure,
// which renders the same in any viewer); coordinates to a tenth of a pixel,
// every text and class markup (compare/html.h); and the tick values and
// labels of an axis.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "compare/html.h"

namespace frq {

// How the elements of a drawing get their look.
enum class SvgStyle {
  Classes,     // a class each, styled by the page (SvgStyleSheet)
  Standalone,  // a file of its own: xmlns, a white background, generic fonts
               // and each element's look in its attributes, no class
};

// The style sheet of every class the plots use, "svg .curve{...}" and the
// like, for the report's <style>: made from the same table as the
// attributes of a standalone drawing, so that both look the same.
Html SvgStyleSheet();

// The attributes that give an element of `classes` (space-separated, as
// passed to Svg) its look in a standalone drawing, each with a space
// before it: ' fill="none" stroke="#133e7c"'. A <text> takes the text
// style first. A class the table lacks adds nothing.
Html StyleAttributes(std::string_view classes, bool text);

// The number of colours the series of a drawing of several files are told
// apart by: classes "ink0" to "ink11" (the stroke) and "fill0" to "fill11".
inline constexpr size_t SeriesColours = 12;

// A linear map from data values to pixels.
struct Scale {
  double from_low = 0;
  double from_high = 1;
  double to_low = 0;
  double to_high = 1;
  double operator()(double value) const {
    return to_low + (value - from_low) / (from_high - from_low) * (to_high - to_low);
  }
};

// The step of the ticks of an axis over [0, span]: the smallest of 1, 2 or
// 5 times a power of ten that makes at most `most` steps (span > 0).
double TickStep(double span, int most);

// The multiples of `step` from 0 to `top`.
std::vector<double> TickValues(double top, double step);

// A tick's label on an axis that ends at `top`: in trillions (T),
// billions (G) or millions (M) when the top reaches one, in thousands (k)
// from 10000, else in plain digits; with the decimals that the step needs:
// "500", "7.5k", "60k", "1.5M", "0.2".
Html TickLabel(double value, double step, double top);

using PlotPoint = std::pair<double, double>;

// Where a text stands against its point.
enum class TextAnchor { Start, Middle, End };

class Svg {
 public:
  // An <svg> element of the given size in pixels, with `label` as its
  // accessible name; standalone, also as its <title>.
  Svg(double width, double height, HtmlView label, SvgStyle style = SvgStyle::Classes);

  void Line(double x1, double y1, double x2, double y2, HtmlView css_class);
  void Rect(double x, double y, double width, double height, HtmlView css_class);
  void Polyline(const std::vector<PlotPoint>& points, HtmlView css_class);
  void Polygon(const std::vector<PlotPoint>& points, HtmlView css_class);
  void Circle(double x, double y, double radius, HtmlView css_class);
  // `rotate` turns the text about its anchor, in degrees.
  void Text(double x, double y, HtmlView text, HtmlView css_class,
            TextAnchor anchor = TextAnchor::Start, double rotate = 0);
  // A path of its own markup ("M1 2L3 4"), for many lines in one element.
  void Path(HtmlView data, HtmlView css_class);
  // A group whose <title> a browser shows on hovering it.
  void BeginGroup(HtmlView title, HtmlView css_class = "");
  void EndGroup();

  // The element, closed.
  Html Finish();

 private:
  // The look of an element: its class, or its attributes.
  void AppendLook(HtmlView css_class, bool text = false);

  SvgStyle style_;
  Html text_;
};

// A coordinate to one decimal, "-0.0" as "0".
Html Coordinate(double value);

}  // namespace frq
