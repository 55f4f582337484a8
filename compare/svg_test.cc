#include "compare/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

TEST(TickStep, OneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int most;
    double step;
  };
  const Case cases[] = {
      {60000, 6, 10000}, {30000, 6, 5000}, {1, 5, 0.2},     {20, 6, 5},        {7, 6, 2},
      {5, 6, 1},         {1.3, 6, 0.5},    {4.3e9, 6, 1e9}, {8.4e14, 4, 5e14}, {0.003, 5, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.span) + " in at most " + std::to_string(c.most));
    EXPECT_EQ(TickStep(c.span, c.most), c.step);
  }
}

TEST(TickValues, FromZeroToTheTop) {
  EXPECT_EQ(TickValues(1, 0.2), (std::vector<double>{0, 0.2, 0.4, 0.6000000000000001, 0.8, 1}));
  EXPECT_EQ(TickValues(25000, 10000), (std::vector<double>{0, 10000, 20000}));
}

TEST(TickLabel, UnitOfTheAxisAndTheDecimalsTheStepNeeds) {
  struct Case {
    double value, step, top;
    const char* label;
  };
  const Case cases[] = {
      {0, 500, 3000, "0"},
      {1500, 500, 3000, "1500"},
      {8000, 2000, 9999, "8000"},
      {0, 2000, 10000, "0"},
      {60000, 10000, 60000, "60k"},
      {7500, 2500, 10000, "7.5k"},
      {2500000, 500000, 3e6, "2.5M"},
      {1000000, 500000, 3e6, "1.0M"},
      {4e9, 1e9, 4.3e9, "4G"},
      {0.4, 0.2, 1, "0.4"},
      {2e15, 5e14, 2e15, "2000T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(TickLabel(c.value, c.step, c.top).Markup(), c.label);
  }
}

TEST(Svg, ElementsWithTheirMarkupAndTenthsOfAPixel) {
  Svg svg(100, 50, EscapeHtml("a <b> & \"c\""));
  svg.Line(0, 0.04, 10.25, -0.04, "grid");
  svg.Polyline({{1, 2}, {3.333, 4}}, "curve extrapolated");
  svg.BeginGroup(EscapeHtml("x < y"));
  svg.Text(5, 6, EscapeHtml("<img src=x onerror=alert(1)>"), "key", TextAnchor::End, -60);
  svg.Circle(-0.04, 7.96, 5, "observed");
  svg.Text(1, 2, "&#8734;", "");
  svg.EndGroup();
  EXPECT_EQ(svg.Finish().Markup(),
            "<svg width=\"100\" height=\"50\" viewBox=\"0 0 100 50\" role=\"img\" "
            "aria-label=\"a &lt;b&gt; &amp; &quot;c&quot;\">\n"
            "<line x1=\"0\" y1=\"0\" x2=\"10.2\" y2=\"0\" class=\"grid\"/>\n"
            "<polyline points=\"1,2 3.3,4\" class=\"curve extrapolated\"/>\n"
            "<g><title>x &lt; y</title>\n"
            "<text x=\"5\" y=\"6\" text-anchor=\"end\" transform=\"rotate(-60 5 6)\" "
            "class=\"key\">&lt;img src&#61;x onerror&#61;alert(1)&gt;</text>\n"
            "<circle cx=\"0\" cy=\"8\" r=\"5\" class=\"observed\"/>\n"
            "<text x=\"1\" y=\"2\">&#8734;</text>\n"
            "</g>\n"
            "</svg>\n");
}

TEST(Svg, StandaloneCarriesItsNamespaceBackgroundAndLookWithoutClasses) {
  Svg svg(100, 50, EscapeHtml("a <b>"), SvgStyle::Standalone);
  svg.Line(0, 1, 2, 3, "curve extrapolated");
  svg.Text(5, 6, EscapeHtml("x & y"), "title", TextAnchor::Middle);
  svg.Circle(1, 2, 3, "mark open ink3");
  svg.Path("M1 2L3 4", "other");
  EXPECT_EQ(svg.Finish().Markup(),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" "
            "viewBox=\"0 0 100 50\" role=\"img\" aria-label=\"a &lt;b&gt;\">\n"
            "<title>a &lt;b&gt;</title>\n"
            "<rect width=\"100\" height=\"50\" fill=\"#fff\"/>\n"
            "<line x1=\"0\" y1=\"1\" x2=\"2\" y2=\"3\" fill=\"none\" stroke=\"#133e7c\" "
            "stroke-width=\"2.4\" stroke-linejoin=\"round\" stroke-dasharray=\"7 4\"/>\n"
            "<text x=\"5\" y=\"6\" text-anchor=\"middle\" fill=\"#222\" font-family=\"sans-serif\" "
            "font-size=\"13px\" font-weight=\"bold\">x &amp; y</text>\n"
            "<circle cx=\"1\" cy=\"2\" r=\"3\" fill=\"#fff\" stroke=\"#cc79a7\" "
            "stroke-width=\"1.6\"/>\n"
            "<path d=\"M1 2L3 4\" fill=\"none\" stroke=\"#b4b4b4\" stroke-width=\"1\"/>\n"
            "</svg>\n");
}

TEST(SvgStyleSheet, TheSameLookAsTheAttributesInTheOrderOfTheCascade) {
  const std::string sheet = SvgStyleSheet().Markup();
  // Every <text> first, losing to any class as an element's selector does;
  // a modifier after what it modifies.
  EXPECT_EQ(sheet.rfind("svg text{fill:#222;font-family:sans-serif;font-size:12px}\n", 0), 0u);
  EXPECT_LT(sheet.find("svg .curve{fill:none;stroke:#133e7c;stroke-width:2.4;"
                       "stroke-linejoin:round}\n"),
            sheet.find("svg .extrapolated{stroke-dasharray:7 4}\n"));
  EXPECT_LT(sheet.find("svg .mark{"), sheet.find("svg .open{"));
  EXPECT_LT(sheet.find("svg .series{"), sheet.find("svg .ink11{stroke:#e7298a}\n"));
  EXPECT_EQ(sheet.find('<'), std::string::npos);  // nothing can end the <style>
  // The attributes of the same classes: each property once, the later rule's.
  EXPECT_EQ(StyleAttributes("mark open", false).Markup(),
            " fill=\"#fff\" stroke=\"#222\" stroke-width=\"1.6\"");
  EXPECT_EQ(StyleAttributes("note", true).Markup(),
            " fill=\"#444\" font-family=\"sans-serif\" font-size=\"12px\" font-style=\"italic\"");
  EXPECT_EQ(StyleAttributes("tick", false).Markup(), "");  // a class without a look of its own
}

}  // namespace
}  // namespace frq
