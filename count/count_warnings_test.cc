#include "count/count_warnings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace frq {
namespace {

using Warnings = std::vector<std::string>;

const std::string ConstantWordRemedy =
    ": probably a constant word of the log, not the optimum; choose the field that names the "
    "optimum with --field N";
const std::string NoRepeatRemedy =
    ": the identifier probably holds a restart number or a time stamp; choose the field that "
    "names the optimum alone with --field N";

CountSummary Summary(FieldChoice choice, uint64_t restarts, uint64_t distinct,
                     std::string first_identifier) {
  CountSummary summary;
  summary.choice = choice;
  summary.restarts = restarts;
  summary.distinct = distinct;
  summary.first_identifier = std::move(first_identifier);
  return summary;
}

TEST(CountWarnings, SayWhatProbablyWentWrong) {
  const FieldChoice whole{}, fourth{4, std::nullopt};
  struct Case {
    const char* what;
    CountSummary summary;
    Warnings warnings;
  };
  const Case cases[] = {
      {"an ordinary count", Summary(whole, 100, 40, "a"), {}},
      {"one restart", Summary(whole, 1, 1, "a"), {}},
      {"k = 1 < n",
       Summary(fourth, 2000, 1, "optimum"),
       {"all 2000 restarts name one optimum, \"optimum\" (field 4)" + ConstantWordRemedy}},
      {"k = 1 < n, whole lines, a long identifier made printable",
       Summary(whole, 2, 1, "\t" + std::string(69, 'x')),
       {"all 2 restarts name one optimum, \"\\t" + std::string(59, 'x') + "...\"" +
        ConstantWordRemedy}},
      {"k = n at 19 restarts", Summary(whole, 19, 19, "a"), {}},
      {"k = n at 20 restarts",
       Summary(whole, 20, 20, "restart 1 optimum 3f\t"),
       {"no optimum is named twice in 20 restarts, the first \"restart 1 optimum 3f\\t\"" +
        NoRepeatRemedy}},
      {"k = n, a field",
       Summary(fourth, 2000, 2000, "17"),
       {"no optimum is named twice in 2000 restarts, the first \"17\" (field 4)" + NoRepeatRemedy}},
      {"no restart",
       Summary(whole, 0, 0, ""),
       {"no line named an optimum: 0 restarts, and frq-estimate and frq-compare need at least 1"}},
      {"n at frq-estimate's limit", Summary(whole, 30000, 20, "a"), {}},
      {"n beyond frq-estimate's limit",
       Summary(whole, 30001, 20, "a"),
       {"30001 restarts, more than the 30000 that frq-estimate reads (frq-compare reads up to "
        "2147483647)"}},
      {"n at frq-compare's limit",
       Summary(whole, 2147483647, 20, "a"),
       {"2147483647 restarts, more than the 30000 that frq-estimate reads (frq-compare reads up "
        "to 2147483647)"}},
      {"n beyond frq-compare's limit",
       Summary(whole, 2147483648, 20, "a"),
       {"2147483648 restarts, more than the 2147483647 that frq-compare reads and the 30000 that "
        "frq-estimate reads"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CountWarnings(c.summary), c.warnings);
  }
}

// Lines that named no optimum: one warning of each kind, the first line
// placed in its file when there are several, before the warnings on what
// was counted.
TEST(CountWarnings, CountTheLinesNotCounted) {
  CountSummary summary = Summary({4, std::nullopt}, 0, 0, "");
  summary.short_lines = {3, 17, 0};
  summary.empty_fields = {1, 9, 0};
  summary.inputs = {"search.log"};
  EXPECT_EQ(CountWarnings(summary),
            (Warnings{"3 lines have fewer than 4 fields, the first line 17; they were not counted",
                      "1 line has an empty field 4: line 9; it was not counted",
                      "no line named an optimum: 0 restarts, and frq-estimate and frq-compare "
                      "need at least 1"}));

  summary = Summary({2, ','}, 30, 30, "x");
  summary.short_lines = {1, 5, 1};
  summary.empty_fields = {2, 1, 2};
  summary.inputs = {"a.log", "b\nlog", "-"};
  EXPECT_EQ(CountWarnings(summary),
            (Warnings{"1 line has fewer than 2 fields: line 5 of b\\nlog; it was not counted",
                      "2 lines have an empty field 2, the first line 1 of standard input; they "
                      "were not counted",
                      "no optimum is named twice in 30 restarts, the first \"x\" (field 2)" +
                          NoRepeatRemedy}));
}

}  // namespace
}  // namespace frq
