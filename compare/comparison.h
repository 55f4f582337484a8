// One row of frq-compare: the census and plug-in estimates of frq-estimate
// beside the exact census maximiser, a test of its model, the ecology
// estimators and the restarts still needed, for one frequency file, with
// notes on what the file contradicts and on every value it leaves
// undefined, and its verdict: typed values, which the CSV line and the
// report each render.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "compare/verdict.h"
#include "estimators/census_interval.h"
#include "estimators/model_columns.h"
#include "estimators/richness.h"
#include "estimators/sampling_curve.h"
#include "input/frequency_classes.h"
#include "input/frequency_file.h"
#include "input/frequency_table.h"

namespace frq {

// The notes a row can carry, in the order the notes column lists them:
// first what the file contradicts, then why a value is missing or flagged.
enum class Note : uint32_t {
  CountsExceedN,         // the counts account for more restarts than n
  CountsShortOfN,        // for fewer
  MultiplicityRepeated,  // a multiplicity named again after it had optima
  MultiplicityZero,      // optima listed at multiplicity 0
  DataAfterN,            // a number follows the line that reached n; not read
  NAbove30000,           // schnabel and plugin: beyond frq-estimate's limit
  SchnabelOverflow,      // schnabel: frq-estimate's census overflows
  PluginOverflow,        // plugin: frq-estimate's plug-in overflows
  NoFiniteMle,           // census_mle: k >= n, the likelihood rises for ever
  IntervalUnbounded,     // schnabel_high: k = n, the interval has no end
  NoLikelihoodInterval,  // schnabel_low, schnabel_high: k > n, no supremum
  IntervalOverflow,      // schnabel_high: at or beyond 2^62
  OneRestart,            // coverage: 0/0 at n = 1
  AceUndefined,          // ace, ace_se, ace1: every rare optimum a singleton
  NoRareOptima,          // ace_se: vegan's 0/0 (ace and ace1 are k)
  NegativeVariance,      // chao1_se and its interval, or ace_se
  EqualBasinsUntested,   // equal_basins_p: the counts contradict n or k, or the
                         // test's power is below 0.8
  Jack2BelowK,           // jack2 lies below k (a value, flagged)
  CoverageCannotGrow,    // more_restarts_c99: no optimum found twice (or n = 1)
  ModelUntested,         // model: no cut leaves the fit test a degree of freedom
  ModelRejected,         // model: every family tested fails the fit test
  ModelLogSeries,        // the model is nb at its log-series limit: estimate Inf
  ModelZeroComponent,    // a rate of the model falls to 0: estimate Inf
  ModelSigmaInfinite,    // the model is pln with an unbounded spread: estimate Inf
  ModelFlatComponent,    // a mean of the model grows without bound: at its limit
  ModelReduces,          // the model is a mixture that reduces to a smaller one
  ModelUnbounded,        // model_high: the profile never falls to its cut
  RangeUnbounded,        // range_high: the data cannot bound the optima
};

// The words of the notes column, by Note.
std::string_view NoteWord(Note note);

// A set of notes.
struct NoteSet {
  uint32_t bits = 0;  // bit Note set for each note

  bool Has(Note note) const { return (bits >> static_cast<uint32_t>(note) & 1) != 0; }
  void Add(Note note) { bits |= uint32_t{1} << static_cast<uint32_t>(note); }
};

struct ComparisonRow {
  int32_t n = 0;
  int32_t k = 0;
  int32_t f1 = 0;
  int32_t f2 = 0;
  int32_t f3 = 0;
  int32_t f4 = 0;
  std::optional<int32_t> schnabel;                // none when it overflows or n > 30000
  std::optional<CensusInterval> census_interval;  // none for k > n
  std::optional<int32_t> plugin;                  // none when it overflows or n > 30000
  std::optional<double> equal_basins_p;
  RichnessEstimates richness;
  ExtraRestarts more_restarts_c99;  // none when the coverage cannot grow
  ExtraRestarts more_restarts_g90;
  ModelColumns models;  // the mixed-Poisson model, at_least, the range, the efforts
  NoteSet notes;
  Verdict verdict;  // decided from the values above

  bool Has(Note note) const { return notes.Has(note); }
};

// The row of a record the reader accepted, with the flags it read and
// `curve` its sampling curve. `scratch` is a table the plug-in is computed
// on for n <= 30000, refilled from the record: the census and plug-in are
// the very calls frq-estimate makes on that file, so their values are its
// own, bit for bit.
ComparisonRow CompareEstimates(const FrequencyClasses& record, const ReadFlags& flags,
                               FrequencyTable& scratch, const SamplingCurve& curve);
ComparisonRow CompareEstimates(const FrequencyClasses& record, const ReadFlags& flags,
                               FrequencyTable& scratch);

// The value of a column in a row: NA, a whole number, a real (which may
// be infinite, never a NaN), a whole number held in an extended real (or
// an infinite one), the notes, or a word (a model's name).
struct NotAvailable {};
struct ExtendedWhole {
  long double value = 0;
};
struct Word {
  std::string_view text;
};
using ColumnValue = std::variant<NotAvailable, int64_t, double, ExtendedWhole, NoteSet, Word>;

// A column after `file`: its name and its value in a row.
struct Column {
  std::string_view name;
  ColumnValue (*value)(const ComparisonRow& row);
};

// The columns after `file`, in order, notes last: the one list of them.
std::span<const Column> ComparisonColumns();

// A value as a CSV field: NA, plain decimal, the shortest form of a real
// that reads back to it or Inf (RealField), WholeField, the notes as words
// separated by spaces (an empty field for none).
std::string CsvValue(const ColumnValue& value);

// The CSV header line, LF-ended.
std::string_view CsvHeader();

// The CSV line of `file`'s row, LF-ended: NA for a value the row does not
// have, Inf for an infinite one, the notes as words separated by spaces
// (an empty field for none).
std::string CsvRow(std::string_view file, const ComparisonRow& row);

}  // namespace frq
