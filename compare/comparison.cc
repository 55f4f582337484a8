#include "compare/comparison.h"

#include "compare/text.h"
#include "estimators/estimate.h"
#include "estimators/plugin.h"
#include "estimators/schnabel.h"

namespace frq {

namespace {

using Row = ComparisonRow;

std::optional<int64_t> CensusLow(const Row& row) {
  if (!row.census_interval) return std::nullopt;
  return row.census_interval->low;
}

std::optional<int64_t> CensusHigh(const Row& row) {
  if (!row.census_interval) return std::nullopt;
  return row.census_interval->high;
}

// The columns after `file`, in order: the one place that names them and
// says what each holds.
struct Column {
  std::string_view name;
  std::string (*field)(const Row&);
};
constexpr Column Columns[] = {
    {"n", [](const Row& row) { return IntegerField(row.n); }},
    {"k", [](const Row& row) { return IntegerField(row.k); }},
    {"f1", [](const Row& row) { return IntegerField(row.f1); }},
    {"f2", [](const Row& row) { return IntegerField(row.f2); }},
    {"coverage", [](const Row& row) { return RealField(row.richness.coverage); }},
    {"schnabel", [](const Row& row) { return IntegerField(row.schnabel); }},
    {"schnabel_low", [](const Row& row) { return IntegerField(CensusLow(row)); }},
    {"schnabel_high", [](const Row& row) { return IntegerField(CensusHigh(row)); }},
    {"plugin", [](const Row& row) { return IntegerField(row.plugin); }},
    {"chao1", [](const Row& row) { return RealField(row.richness.chao1); }},
    {"chao1_se", [](const Row& row) { return RealField(row.richness.chao1_se); }},
    {"chao1_low", [](const Row& row) { return RealField(row.richness.chao1_low); }},
    {"chao1_high", [](const Row& row) { return RealField(row.richness.chao1_high); }},
    {"ace", [](const Row& row) { return RealField(row.richness.ace); }},
    {"jack1", [](const Row& row) { return RealField(row.richness.jack1); }},
    {"jack1_se", [](const Row& row) { return RealField(row.richness.jack1_se); }},
    {"jack2", [](const Row& row) { return RealField(row.richness.jack2); }},
    {"more_restarts_c99", [](const Row& row) { return WholeField(row.more_restarts_c99); }},
    {"more_restarts_g90", [](const Row& row) { return WholeField(row.more_restarts_g90); }},
};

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

SampleCounts CountsOf(const FrequencyTable& table) {
  SampleCounts counts{table.n, table.k, {}};
  for (int32_t c = 1; c <= table.n; ++c) {
    const int32_t optima = table.f[static_cast<size_t>(c)];
    if (optima != 0) counts.classes.push_back({c, optima});
  }
  return counts;
}

ComparisonRow CompareEstimates(const FrequencyTable& table, const SamplingCurve& curve) {
  ComparisonRow row;
  row.n = table.n;
  row.k = table.k;
  row.f1 = table.n >= 1 ? table.f[1] : 0;
  row.f2 = table.n >= 2 ? table.f[2] : 0;

  EstimateFlags census_flags;
  const Estimate census = SchnabelEstimate(table.k, table.n, census_flags);
  if (!census_flags.overflow) row.schnabel = census;
  row.census_interval = CensusLikelihoodInterval(table.k, table.n);

  EstimateFlags plugin_flags;
  const Estimate plugin = PluginEstimate(table, plugin_flags);
  if (!plugin_flags.overflow) row.plugin = plugin;

  row.richness = EstimateRichness(table);
  row.more_restarts_c99 = curve.RestartsForCoverage();
  row.more_restarts_g90 = curve.RestartsForChao1Share();
  return row;
}

ComparisonRow CompareEstimates(const FrequencyTable& table) {
  return CompareEstimates(table, SamplingCurve(CountsOf(table)));
}

std::vector<std::string_view> ColumnNames() {
  std::vector<std::string_view> names;
  for (const Column& column : Columns) names.push_back(column.name);
  return names;
}

std::vector<std::string> RowFields(const ComparisonRow& row) {
  std::vector<std::string> fields;
  for (const Column& column : Columns) fields.push_back(column.field(row));
  return fields;
}

std::string_view CsvHeader() {
  static const std::string header = HeaderLine();
  return header;
}

std::string CsvRow(std::string_view file, const ComparisonRow& row) {
  std::string line = CsvField(file);
  for (const Column& column : Columns) {
    line += ',';
    line += column.field(row);
  }
  line += '\n';
  return line;
}

}  // namespace frq
