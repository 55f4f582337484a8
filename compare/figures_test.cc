/*
 * Checks how FigureStems shortens, cleans and deduplicates paths, the three names FigureNames
 * builds from a stem, and that FileFigures makes three standalone SVG documents, each with its own
 * title.
 */
#include "compare/figures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/report_test_support.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

TEST(FigureStems, FromEachPathSafeAndUnique) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> stems;
  };
  const Case cases[] = {
      {"a folder's files keep their bare names", {"runs/k10/a.frq", "runs/k10/b.FRQ"}, {"a", "b"}},
      {"what tells them apart stays", {"runs/a/x.frq", "runs/b/x.frq"}, {"a_x", "b_x"}},
      {"one file, however deep", {"/home/me/data/rep1.frq"}, {"rep1"}},
      {"standard input", {"-", "runs/a.frq"}, {"stdin", "a"}},
      {"no hidden file, no option",
       {"d/.hidden.frq", "d/-x.frq", "d/.frq"},
       {"_hidden", "_x", "_frq"}},
      {"bytes beyond the safe ones",
       {"d/caf\xc3\xa9 <b>&\x1b\".frq", "d/a,b;c|d.txt"},
       {"caf____b____", "a_b_c_d.txt"}},
      {"a name met before, in any letter case",
       {"a.frq", "A.frq", "a-2.frq", "b/a.frq"},
       {"a", "A-2", "a-2-2", "b_a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FigureStems(c.files), c.stems);
  }
  // At most 100 bytes, then the count when needed.
  const std::vector<std::string> stems =
      FigureStems({std::string(300, 'x') + ".frq", std::string(101, 'x')});
  EXPECT_EQ(stems[0], std::string(100, 'x'));
  EXPECT_EQ(stems[1], std::string(100, 'x') + "-2");
}

TEST(FigureNames, ThreeFiguresAFile) {
  EXPECT_EQ(
      FigureNames("rep1"),
      (std::array<std::string, 3>{"rep1.sampling.svg", "rep1.estimates.svg", "rep1.coverage.svg"}));
}

TEST(FileFigures, TheFilesPlotsStandingAlone) {
  const ReportEntry entry = test::EntryOf("t.frq", test::ClassesOf(10, {{1, 4}, {2, 3}}));
  const std::array<std::string, 3> figures = FileFigures(entry);
  const char* labels[] = {
      "Distinct optima against restarts",
      "Each estimate of the number of optima, with its 95% interval where the accuracy "
      "study found it to hold, else plus or minus one standard error "
      "(dashed)",
      "Sample coverage against restarts"};
  for (size_t i = 0; i < figures.size(); ++i) {
    SCOPED_TRACE(labels[i]);
    // Each figure must begin as a root svg element with its own namespace, as a standalone file
    // needs.
    EXPECT_EQ(figures[i].rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(figures[i].find(std::string("<title>") + labels[i] + "</title>"), std::string::npos);
    // No element of a standalone figure may carry a class attribute.
    EXPECT_EQ(figures[i].find("class="), std::string::npos);
  }
}

}  // namespace
}  // namespace frq
