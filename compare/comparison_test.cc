#include "compare/comparison.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/fields.h"
#include "testing/landscapes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// The columns by name, in their order.
const std::vector<std::string> Columns = {"file",
                                          "n",
                                          "k",
                                          "f1",
                                          "f2",
                                          "coverage",
                                          "schnabel",
                                          "schnabel_low",
                                          "schnabel_high",
                                          "plugin",
                                          "chao1",
                                          "chao1_se",
                                          "chao1_low",
                                          "chao1_high",
                                          "ace",
                                          "jack1",
                                          "jack1_se",
                                          "jack2",
                                          "census_mle",
                                          "equal_basins_p",
                                          "f3",
                                          "f4",
                                          "ichao1",
                                          "ace_se",
                                          "ace1",
                                          "jack_bo",
                                          "jack_order",
                                          "more_restarts_c99",
                                          "more_restarts_g90",
                                          "model",
                                          "model_tau",
                                          "model_gof_p",
                                          "model_estimate",
                                          "model_low",
                                          "model_high",
                                          "at_least",
                                          "range_low",
                                          "range_high",
                                          "model_c99",
                                          "model_c99_high",
                                          "best",
                                          "best_method",
                                          "verdict",
                                          "notes"};

size_t Column(const std::string& name) {
  return static_cast<size_t>(std::find(Columns.begin(), Columns.end(), name) - Columns.begin());
}

// The row of a record made as the reader makes it from these lines.
std::vector<std::string> RowFields(int32_t n,
                                   std::initializer_list<std::pair<int32_t, int32_t>> counts,
                                   const ReadFlags& flags = {}) {
  const auto scratch = std::make_unique<FrequencyTable>();
  return CsvFields(CsvRow("x", CompareEstimates(ClassesOf(n, counts), flags, *scratch)));
}

TEST(CsvHeader, NamesTheColumnsInOrder) {
  // The first 18 as they always were; the new ones after them, notes last.
  EXPECT_EQ(CsvHeader(),
            "file,n,k,f1,f2,coverage,schnabel,schnabel_low,schnabel_high,plugin,chao1,chao1_se,"
            "chao1_low,chao1_high,ace,jack1,jack1_se,jack2,census_mle,equal_basins_p,f3,f4,ichao1,"
            "ace_se,ace1,jack_bo,jack_order,more_restarts_c99,more_restarts_g90,model,model_tau,"
            "model_gof_p,model_estimate,model_low,model_high,at_least,range_low,range_high,"
            "model_c99,model_c99_high,best,best_method,verdict,notes\n");
  EXPECT_EQ(CsvFields(CsvHeader()), Columns);
}

TEST(CsvRow, EveryValueInItsColumn) {
  // n = 10, f1 = 4, f2 = 3. Census (7, 10) and the plug-in's one class
  // (7 optima, 10 visits) are both 12, a known answer of the census; M* 12
  // and the interval [7, 39] from mpmath (see census_interval_test.cc); the
  // rest from vegan and exact rationals (see richness_test.cc). The excess
  // n - k = 3 allows the patterns {4}, {3, 2} and {2, 2, 2} of T = 12, 8
  // and 6: T = 6 is the least, so p = 1.
  const auto scratch = std::make_unique<FrequencyTable>();
  const std::string line =
      CsvRow("t.frq", CompareEstimates(ClassesOf(10, {{1, 4}, {2, 3}}), {}, *scratch));
  ASSERT_EQ(line.back(), '\n');
  const std::vector<std::string> fields = CsvFields(line);
  ASSERT_EQ(fields.size(), Columns.size()) << line;
  const std::pair<const char*, const char*> exact[] = {
      {"file", "t.frq"},
      {"n", "10"},
      {"k", "7"},
      {"f1", "4"},
      {"f2", "3"},
      {"schnabel", "12"},
      {"schnabel_low", "7"},
      {"schnabel_high", "39"},
      {"plugin", "12"},
      {"census_mle", "12"},
      {"equal_basins_p", "1"},
      {"f3", "0"},
      {"f4", "0"},
      {"jack_order", "1"},
      // From mpmath (testing/sampling_curve_reference.py).
      {"more_restarts_c99", "23"},
      {"more_restarts_g90", "7"},
      // The largest count is 2: at tau = 2 no family keeps a degree of
      // freedom for its fit test.
      {"model", "NA"},
      {"model_tau", "NA"},
      {"model_estimate", "NA"},
      {"model_c99", "NA"},
      // Independent values (mpmath; the script is quoted in
      // testing/model_columns_reference.py): Chao's one-sided log-normal
      // limit 7 + 2.4 / exp(1.645 sqrt(ln(1 + 10.08 / 2.4^2))) = 7.6;
      // at coverage 0.657 the range joins Chao1's interval [7.33, 24.2]
      // and the profile interval of a negative binomial of size 1/4 at
      // tau = 2, whose upper end is 116.96; 117 - 7 unseen optima sharing
      // the unseen chance 0.343 reach coverage 0.99 after 1133 restarts.
      {"at_least", "7"},
      {"range_low", "7"},
      {"range_high", "117"},
      {"model_c99_high", "1123"},
      // No model and a test of equal basins too weak to tell (its power at
      // n = 10, k = 7 is 0.183, testing/equal_basins_power_reference.py):
      // Chao1 is the number; 4 singletons in 10 restarts leave up to
      // qgamma(0.95, 5) / 10 of the landing chance unseen.
      {"best", "9.4"},
      {"best_method", "chao1"},
      {"verdict", "restart_more"},
      {"notes", "equal_basins_untested model_untested"},
  };
  for (const auto& [name, value] : exact) EXPECT_EQ(fields[Column(name)], value) << name;
  const std::pair<const char*, double> reals[] = {
      {"coverage", 0.65714285714285714286},
      {"chao1", 9.4},
      {"chao1_se", 3.1749015732775087},
      {"chao1_low", 7.3342495619362327548},
      {"chao1_high", 24.23263290648344224},
      {"ace", 11.666666666666667},
      {"jack1", 10.6},
      {"jack1_se", 1.8},
      {"jack2", 11.666666666666667},
      {"ichao1", 9.4},
      {"ace_se", 1.5020442352386867},
      {"ace1", 11.666666666666666},
      {"jack_bo", 10.6},
  };
  for (const auto& [name, value] : reals) {
    EXPECT_NEAR(std::strtod(fields[Column(name)].c_str(), nullptr), value, 1e-14 * value)
        << name << " in " << line;
  }
}

TEST(CsvRow, UndefinedValuesAreNaWithANote) {
  // Each row's undefined and infinite columns and its notes; every other
  // column holds a number. A test of equal basins among k = 1 or k = n
  // optima, or among 5 of 10 restarts, cannot reject: its power is below
  // 0.8, and the notes say equal_basins_untested.
  struct Case {
    const char* name;
    int32_t n;
    std::initializer_list<std::pair<int32_t, int32_t>> counts;
    ReadFlags flags;
    std::vector<std::string> na, inf;
    const char* notes;
  };
  const Case cases[] = {
      // k = n = 25: the census overflows, the likelihood has no maximiser
      // and the interval no upper end; every rare optimum is a singleton.
      {"25 singletons",
       25,
       {{1, 25}},
       {},
       {"schnabel", "ace", "ace_se", "ace1", "more_restarts_c99"},
       {"schnabel_high", "census_mle", "range_high", "model_c99_high"},
       "schnabel_overflow no_finite_mle interval_unbounded ace_undefined equal_basins_untested "
       "coverage_cannot_grow model_untested range_unbounded"},
      // 40000 singletons claimed in 10 restarts: the plug-in's first-repeat
      // draw lies beyond any table and overflows; so does the census (k > n).
      {"singletons beyond n",
       10,
       {{1, 40000}},
       {.counts_exceed_n = true},
       {"schnabel", "schnabel_low", "schnabel_high", "plugin", "equal_basins_p", "ace", "ace_se",
        "ace1", "more_restarts_c99"},
       {"census_mle", "range_high", "model_c99_high"},
       "counts_exceed_n schnabel_overflow plugin_overflow no_finite_mle no_likelihood_interval "
       "ace_undefined equal_basins_untested coverage_cannot_grow model_untested range_unbounded"},
      // One restart: the coverage is 0/0 (the census of k = 1 is 1).
      {"one restart",
       1,
       {{1, 1}},
       {},
       {"coverage", "ace", "ace_se", "ace1", "more_restarts_c99"},
       {"schnabel_high", "census_mle", "range_high", "model_c99_high"},
       "no_finite_mle interval_unbounded one_restart ace_undefined equal_basins_untested "
       "coverage_cannot_grow model_untested range_unbounded"},
      // No optimum found 10 times or fewer: vegan's standard error of ACE
      // is 0/0, ACE itself k.
      {"no rare optima",
       50,
       {{20, 1}, {30, 1}},
       {},
       {"ace_se"},
       {},
       "no_rare_optima model_untested"},
      // f2 large against f1: the second-order jackknife falls below k.
      {"jack2 below k",
       10,
       {{1, 1}, {2, 3}, {3, 1}},
       {},
       {},
       {},
       "equal_basins_untested jack2_below_k model_untested"},
      // Beyond frq-estimate's limit: its two estimates have no value.
      {"n above 30000",
       40000,
       {{1, 10000}, {2, 5000}, {4, 5000}},
       {},
       {"schnabel", "plugin"},
       {},
       "n_above_30000 model_rejected"},
      // The reader's flags, as it gives them.
      {"repeated multiplicity",
       10,
       {{2, 1}, {2, 1}, {6, 1}},
       {.counts_short_of_n = true, .multiplicity_repeated = true},
       {"equal_basins_p"},
       {},
       "counts_short_of_n multiplicity_repeated equal_basins_untested jack2_below_k "
       "model_untested"},
      {"data after n",
       5,
       {{5, 1}},
       {.data_after_n = true},
       {},
       {},
       "data_after_n equal_basins_untested model_untested"},
      // A consistent file has every value; one count leaves no fit test.
      {"one optimum", 5, {{5, 1}}, {}, {}, {}, "equal_basins_untested model_untested"},
  };
  // No case has a count that leaves a fit test a degree of freedom with a
  // family passing it: the model's own columns are NA in each.
  const std::vector<std::string> no_model = {"model",          "model_tau", "model_gof_p",
                                             "model_estimate", "model_low", "model_high",
                                             "model_c99"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> fields = RowFields(c.n, c.counts, c.flags);
    ASSERT_EQ(fields.size(), Columns.size());
    for (size_t column = 1; column + 1 < fields.size(); ++column) {
      const std::string& name = Columns[column];
      if (name == "best_method" || name == "verdict") continue;  // words
      const bool na = std::find(c.na.begin(), c.na.end(), name) != c.na.end() ||
                      std::find(no_model.begin(), no_model.end(), name) != no_model.end();
      const bool inf = std::find(c.inf.begin(), c.inf.end(), name) != c.inf.end();
      if (na) {
        EXPECT_EQ(fields[column], "NA") << name;
      } else if (inf) {
        EXPECT_EQ(fields[column], "Inf") << name;
      } else {
        char* end = nullptr;
        std::strtod(fields[column].c_str(), &end);
        EXPECT_TRUE(!fields[column].empty() && *end == '\0' && fields[column] != "Inf")
            << name << " = '" << fields[column] << "'";
      }
    }
    EXPECT_EQ(fields.back(), c.notes);
  }
}

TEST(CsvRow, NotesHaveAWordEach) {
  std::vector<std::string> words;
  for (uint32_t note = 0; note <= static_cast<uint32_t>(Note::RangeUnbounded); ++note) {
    const std::string word(NoteWord(static_cast<Note>(note)));
    EXPECT_EQ(word.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos)
        << word;
    EXPECT_EQ(std::find(words.begin(), words.end(), word), words.end()) << word;
    words.push_back(word);
  }
}

TEST(CsvValue, EachKindOfValueAsItsField) {
  NoteSet notes;
  notes.Add(Note::DataAfterN);
  notes.Add(Note::CountsExceedN);
  struct Case {
    ColumnValue value;
    const char* field;
  };
  const Case cases[] = {
      {NotAvailable{}, "NA"},
      {int64_t{7885974681}, "7885974681"},
      {0.1, "0.1"},
      {-0.0, "0"},
      {std::numeric_limits<double>::infinity(), "Inf"},
      {ExtendedWhole{0x1p53L + 2}, "9007199254740994"},  // the nearest double past 2^53
      {notes, "counts_exceed_n data_after_n"},           // in the column's order
      {NoteSet{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvValue(c.value), c.field);
}

TEST(CsvRow, QuotesTheFileName) {
  const auto scratch = std::make_unique<FrequencyTable>();
  const std::string line =
      CsvRow("a,\"b\"\n.frq", CompareEstimates(ClassesOf(5, {{5, 1}}), {}, *scratch));
  EXPECT_EQ(line.rfind("\"a,\"\"b\"\"\n.frq\",5,1,", 0), 0u) << line;
}

}  // namespace
}  // namespace frq
