#include "compare/comparison.h"

#include <algorithm>

#include "compare/text.h"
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
    "equal_basins_untested", "jack2_below_k",
};
static_assert(std::size(NoteWords) == static_cast<size_t>(Note::Jack2BelowK) + 1);

void Mark(ComparisonRow& row, Note note, bool holds = true) {
  if (holds) row.notes |= uint32_t{1} << static_cast<uint32_t>(note);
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

// A count as an integer field: its value, or Inf.
std::string EndField(int64_t value, bool infinite) {
  return infinite ? std::string(InfiniteValue) : IntegerField(value);
}

}  // namespace

std::string_view NoteWord(Note note) { return NoteWords[static_cast<size_t>(note)]; }

ComparisonRow CompareEstimates(const FrequencyClasses& record, const ReadFlags& flags,
                               FrequencyTable& scratch) {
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
  return row;
}

std::string_view CsvHeader() {
  return "file,n,k,f1,f2,coverage,schnabel,schnabel_low,schnabel_high,plugin,"
         "chao1,chao1_se,chao1_low,chao1_high,ace,jack1,jack1_se,jack2,"
         "census_mle,equal_basins_p,f3,f4,ichao1,ace_se,ace1,jack_bo,jack_order,notes\n";
}

std::string CsvRow(std::string_view file, const ComparisonRow& row) {
  const std::optional<CensusInterval>& interval = row.census_interval;
  const RichnessEstimates& r = row.richness;
  // census_mle is M* for k < n and infinite for k >= n; the ends follow
  // the interval.
  const bool finite = interval && !interval->unbounded;
  const std::string census_mle = finite ? IntegerField(interval->best) : std::string(InfiniteValue);
  const std::string low = interval ? IntegerField(interval->low) : std::string(NoValue);
  std::string high = std::string(NoValue);
  if (interval && !interval->high_beyond_range) {
    high = EndField(interval->high, interval->unbounded);
  }
  std::string notes;
  for (uint32_t note = 0; note < std::size(NoteWords); ++note) {
    if (!row.Has(static_cast<Note>(note))) continue;
    if (!notes.empty()) notes += ' ';
    notes += NoteWords[note];
  }
  const std::string fields[] = {
      CsvField(file),
      IntegerField(row.n),
      IntegerField(row.k),
      IntegerField(row.f1),
      IntegerField(row.f2),
      RealField(r.coverage),
      IntegerField(row.schnabel),
      low,
      high,
      IntegerField(row.plugin),
      RealField(r.chao1),
      RealField(r.chao1_se),
      RealField(r.chao1_low),
      RealField(r.chao1_high),
      RealField(r.ace),
      RealField(r.jack1),
      RealField(r.jack1_se),
      RealField(r.jack2),
      census_mle,
      RealField(row.equal_basins_p),
      IntegerField(row.f3),
      IntegerField(row.f4),
      RealField(r.ichao1),
      RealField(r.ace_se),
      RealField(r.ace1),
      RealField(r.jack_bo),
      IntegerField(r.jack_order),
      notes,
  };
  std::string line;
  for (const std::string& field : fields) {
    if (&field != fields) line += ',';
    line += field;
  }
  line += '\n';
  return line;
}

}  // namespace frq
