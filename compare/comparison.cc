#include "compare/comparison.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "compare/text.h"
#include "estimators/chao1.h"
#include "estimators/equal_basins.h"
#include "estimators/estimate.h"
#include "estimators/plugin.h"
#include "estimators/schnabel.h"

namespace frq {

namespace {

constexpr std::string_view NoteWords[] = {
    "counts_exceed_n",       "counts_short_of_n",  "multiplicity_repeated",  "multiplicity_zero",
    "data_after_n",          "n_above_30000",      "schnabel_overflow",      "plugin_overflow",
    "no_finite_mle",         "interval_unbounded", "no_likelihood_interval", "interval_overflow",
    "one_restart",           "ace_undefined",      "no_rare_optima",         "negative_variance",
    "equal_basins_untested", "jack2_below_k",      "coverage_cannot_grow",   "model_untested",
    "model_rejected",        "model_log_series",   "model_zero_component",   "model_sigma_inf",
    "model_flat_component",  "model_reduces",      "model_unbounded",        "range_unbounded",
};
static_assert(std::size(NoteWords) == static_cast<size_t>(Note::RangeUnbounded) + 1);

void Mark(ComparisonRow& row, Note note, bool holds = true) {
  if (holds) row.notes.Add(note);
}

// The dense table frq-estimate would have read, for the classes 1 <= c <= n
// that every estimate of it uses: f[c] as the record holds it, 0 elsewhere.
void FillTable(const FrequencyClasses& record, FrequencyTable& table) {
  table.n = record.n;
  table.k = record.k;
  std::fill(table.f.begin(), table.f.begin() + record.n + 1, 0);
  for (const FrequencyClass& entry : record.classes) {
    table.f[static_cast<size_t>(entry.visits)] = entry.optima;
  }
}

using Row = ComparisonRow;

// A column's value from an optional one: NA for none, and for a NaN.
ColumnValue Whole(std::optional<int64_t> value) {
  if (!value) return NotAvailable{};
  return *value;
}
ColumnValue Real(std::optional<double> value) {
  if (!value || std::isnan(*value)) return NotAvailable{};
  return *value;
}
ColumnValue Extended(const ExtraRestarts& value) {
  if (!value) return NotAvailable{};
  return ExtendedWhole{*value};
}
// A real of the models, stored as a double where it is written.
ColumnValue ModelReal(std::optional<long double> value) {
  if (!value || std::isnan(*value)) return NotAvailable{};
  return static_cast<double>(*value);
}

constexpr double Infinity = std::numeric_limits<double>::infinity();

// census_mle is M* for k < n and infinite for k >= n; the ends follow the
// interval.
ColumnValue CensusMle(const Row& row) {
  const std::optional<CensusInterval>& interval = row.census_interval;
  if (interval && !interval->unbounded) return interval->best;
  return Infinity;
}
ColumnValue CensusLow(const Row& row) {
  if (!row.census_interval) return NotAvailable{};
  return row.census_interval->low;
}
ColumnValue CensusHigh(const Row& row) {
  const std::optional<CensusInterval>& interval = row.census_interval;
  if (!interval || interval->high_beyond_range) return NotAvailable{};
  if (interval->unbounded) return Infinity;
  return interval->high;
}

// The model's columns: NA without a model.
const std::optional<ProfiledFit>& Model(const Row& row) { return row.models.model; }
ColumnValue ModelName(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return Word{FamilyName(Model(row)->fit.family)};
}
ColumnValue ModelTau(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return int64_t{Model(row)->fit.tau};
}
ColumnValue ModelFitP(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return ModelReal(Model(row)->fit.p_value);
}
ColumnValue ModelEstimate(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return ModelReal(Model(row)->fit.estimate);
}
// The interval's ends as whole optima: the low end rounded down, the high
// one up.
ColumnValue ModelLow(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return ExtendedWhole{std::floor(Model(row)->low)};
}
ColumnValue ModelHigh(const Row& row) {
  if (!Model(row)) return NotAvailable{};
  return ExtendedWhole{std::ceil(Model(row)->high)};
}

// The columns after `file`, in order: the one place that names them and
// says what each holds. `notes` stays last.
constexpr Column Columns[] = {
    {"n", [](const Row& row) { return Whole(row.n); }},
    {"k", [](const Row& row) { return Whole(row.k); }},
    {"f1", [](const Row& row) { return Whole(row.f1); }},
    {"f2", [](const Row& row) { return Whole(row.f2); }},
    {"coverage", [](const Row& row) { return Real(row.richness.coverage); }},
    {"schnabel", [](const Row& row) { return Whole(row.schnabel); }},
    {"schnabel_low", CensusLow},
    {"schnabel_high", CensusHigh},
    {"plugin", [](const Row& row) { return Whole(row.plugin); }},
    {"chao1", [](const Row& row) { return Real(row.richness.chao1); }},
    {"chao1_se", [](const Row& row) { return Real(row.richness.chao1_se); }},
    {"chao1_low", [](const Row& row) { return Real(row.richness.chao1_low); }},
    {"chao1_high", [](const Row& row) { return Real(row.richness.chao1_high); }},
    {"ace", [](const Row& row) { return Real(row.richness.ace); }},
    {"jack1", [](const Row& row) { return Real(row.richness.jack1); }},
    {"jack1_se", [](const Row& row) { return Real(row.richness.jack1_se); }},
    {"jack2", [](const Row& row) { return Real(row.richness.jack2); }},
    {"census_mle", CensusMle},
    {"equal_basins_p", [](const Row& row) { return Real(row.equal_basins_p); }},
    {"f3", [](const Row& row) { return Whole(row.f3); }},
    {"f4", [](const Row& row) { return Whole(row.f4); }},
    {"ichao1", [](const Row& row) { return Real(row.richness.ichao1); }},
    {"ace_se", [](const Row& row) { return Real(row.richness.ace_se); }},
    {"ace1", [](const Row& row) { return Real(row.richness.ace1); }},
    {"jack_bo", [](const Row& row) { return Real(row.richness.jack_bo); }},
    {"jack_order", [](const Row& row) { return Whole(row.richness.jack_order); }},
    {"more_restarts_c99", [](const Row& row) { return Extended(row.more_restarts_c99); }},
    {"more_restarts_g90", [](const Row& row) { return Extended(row.more_restarts_g90); }},
    {"model", ModelName},
    {"model_tau", ModelTau},
    {"model_gof_p", ModelFitP},
    {"model_estimate", ModelEstimate},
    {"model_low", ModelLow},
    {"model_high", ModelHigh},
    {"at_least", [](const Row& row) { return ColumnValue(ExtendedWhole{row.models.at_least}); }},
    {"range_low", [](const Row& row) { return ColumnValue(ExtendedWhole{row.models.range_low}); }},
    {"range_high",
     [](const Row& row) { return ColumnValue(ExtendedWhole{row.models.range_high}); }},
    {"model_c99", [](const Row& row) { return Extended(row.models.extra_c99); }},
    {"model_c99_high", [](const Row& row) { return Extended(row.models.extra_c99_high); }},
    {"best", [](const Row& row) { return ColumnValue(row.verdict.recommendation.best); }},
    {"best_method",
     [](const Row& row) {
       return ColumnValue(Word{BestMethodWord(row.verdict.recommendation.method)});
     }},
    {"verdict",
     [](const Row& row) {
       return ColumnValue(Word{ConclusionWord(row.verdict.recommendation.conclusion)});
     }},
    {"notes", [](const Row& row) { return ColumnValue(row.notes); }},
};

std::string NotesField(NoteSet notes) {
  std::string words;
  for (uint32_t note = 0; note < std::size(NoteWords); ++note) {
    if (!notes.Has(static_cast<Note>(note))) continue;
    if (!words.empty()) words += ' ';
    words += NoteWords[note];
  }
  return words;
}

std::string HeaderLine() {
  std::string line = "file";
  for (const Column& column : Columns) {
    line += ',';
    line += column.name;
  }
  line += '\n';
  return line;
}

}  // namespace

std::string_view NoteWord(Note note) { return NoteWords[static_cast<size_t>(note)]; }

ComparisonRow CompareEstimates(const FrequencyClasses& record, const ReadFlags& flags,
                               FrequencyTable& scratch) {
  return CompareEstimates(record, flags, scratch, SamplingCurve(record));
}

ComparisonRow CompareEstimates(const FrequencyClasses& record, const ReadFlags& flags,
                               FrequencyTable& scratch, const SamplingCurve& curve) {
  ComparisonRow row;
  row.n = record.n;
  row.k = record.k;
  row.f1 = record.Count(1);
  row.f2 = record.Count(2);
  row.f3 = record.Count(3);
  row.f4 = record.Count(4);
  Mark(row, Note::CountsExceedN, flags.counts_exceed_n);
  Mark(row, Note::CountsShortOfN, flags.counts_short_of_n);
  Mark(row, Note::MultiplicityRepeated, flags.multiplicity_repeated);
  Mark(row, Note::MultiplicityZero, flags.multiplicity_zero);
  Mark(row, Note::DataAfterN, flags.data_after_n);

  if (record.n > MaxRestarts) {
    Mark(row, Note::NAbove30000);
  } else {
    EstimateFlags census_flags;
    const Estimate census = SchnabelEstimate(record.k, record.n, census_flags);
    if (!census_flags.overflow) row.schnabel = census;
    Mark(row, Note::SchnabelOverflow, census_flags.overflow);
    FillTable(record, scratch);
    EstimateFlags plugin_flags;
    const Estimate plugin = PluginEstimate(scratch, plugin_flags);
    if (!plugin_flags.overflow) row.plugin = plugin;
    Mark(row, Note::PluginOverflow, plugin_flags.overflow);
  }

  row.census_interval = CensusLikelihoodInterval(record.k, record.n);
  Mark(row, Note::NoFiniteMle, record.k >= record.n);
  Mark(row, Note::NoLikelihoodInterval, !row.census_interval);
  if (row.census_interval) {
    Mark(row, Note::IntervalUnbounded, row.census_interval->unbounded);
    Mark(row, Note::IntervalOverflow, row.census_interval->high_beyond_range);
  }

  row.equal_basins_p = EqualBasinsPValue(record);
  Mark(row, Note::EqualBasinsUntested, !row.equal_basins_p);

  row.richness = EstimateRichness(record);
  const RichnessEstimates& r = row.richness;
  Mark(row, Note::OneRestart, !r.coverage);
  Mark(row, Note::AceUndefined, r.ace_undefined);
  Mark(row, Note::NoRareOptima, r.no_rare_optima);
  Mark(row, Note::NegativeVariance, r.negative_variance);
  Mark(row, Note::Jack2BelowK, r.jack2 && *r.jack2 < record.k);

  row.more_restarts_c99 = curve.RestartsForCoverage();
  row.more_restarts_g90 = curve.RestartsForChao1Share();
  Mark(row, Note::CoverageCannotGrow, !row.more_restarts_c99);

  // The models' working memory, kept from file to file.
  thread_local ModelFitter fitter;
  row.models = EstimateModelColumns(
      record, SampleCoverage(record.n, record.Count(1), record.Count(2)), fitter);
  const ModelColumns& m = row.models;
  Mark(row, Note::ModelUntested, m.no_model == NoModel::Untested);
  Mark(row, Note::ModelRejected, m.no_model == NoModel::Rejected);
  if (m.model) {
    const FitLimit limit = m.model->fit.limit;
    Mark(row, Note::ModelLogSeries, limit == FitLimit::LogSeries);
    Mark(row, Note::ModelZeroComponent, limit == FitLimit::ZeroComponent);
    Mark(row, Note::ModelSigmaInfinite, limit == FitLimit::SigmaInfinite);
    Mark(row, Note::ModelFlatComponent, limit == FitLimit::FlatComponent);
    Mark(row, Note::ModelReduces, limit == FitLimit::Reduces);
    Mark(row, Note::ModelUnbounded, !std::isfinite(m.model->high));
  }
  Mark(row, Note::RangeUnbounded, !std::isfinite(m.range_high));
  row.verdict = DecideVerdict(row);
  // A test too weak to reject says nothing of the basins.
  Mark(row, Note::EqualBasinsUntested, row.verdict.recommendation.basins == BasinsReading::TooThin);
  return row;
}

std::span<const Column> ComparisonColumns() { return Columns; }

std::string CsvValue(const ColumnValue& value) {
  struct Field {
    std::string operator()(NotAvailable) const { return std::string(NoValue); }
    std::string operator()(int64_t whole) const { return IntegerField(whole); }
    std::string operator()(double real) const { return RealField(real); }
    std::string operator()(ExtendedWhole whole) const { return WholeField(whole.value); }
    std::string operator()(NoteSet notes) const { return NotesField(notes); }
    std::string operator()(Word word) const { return std::string(word.text); }
  };
  return std::visit(Field{}, value);
}

std::string_view CsvHeader() {
  static const std::string header = HeaderLine();
  return header;
}

std::string CsvRow(std::string_view file, const ComparisonRow& row) {
  std::string line = CsvField(file);
  for (const Column& column : Columns) {
    line += ',';
    line += CsvValue(column.value(row));
  }
  line += '\n';
  return line;
}

}  // namespace frq
