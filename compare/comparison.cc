#include "compare/comparison.h"

#include "compare/text.h"
#include "estimators/estimate.h"
#include "estimators/plugin.h"
#include "estimators/schnabel.h"

namespace frq {

ComparisonRow CompareEstimates(const FrequencyTable& table) {
  ComparisonRow row;
  row.n = table.n;
  row.k = table.k;
  row.f1 = table.n >= 1 ? table.f[1] : 0;
  row.f2 = table.n >= 2 ? table.f[2] : 0;

  EstimateFlags census_flags;
  const Estimate census = SchnabelEstimate(table.k, table.n, census_flags);
  if (!census_flags.overflow) row.schnabel = census;
  row.census_interval = CensusLikelihoodInterval(table.k, table.n);
  if (row.census_interval && row.census_interval->unbounded) row.census_interval.reset();

  EstimateFlags plugin_flags;
  const Estimate plugin = PluginEstimate(table, plugin_flags);
  if (!plugin_flags.overflow) row.plugin = plugin;

  FrequencyClasses record;
  record.n = table.n;
  record.k = table.k;
  for (int32_t c = 1; c <= table.n; ++c) {
    if (table.f[static_cast<size_t>(c)] > 0)
      record.classes.push_back({c, table.f[static_cast<size_t>(c)]});
  }
  row.richness = EstimateRichness(record);
  return row;
}

std::string_view CsvHeader() {
  return "file,n,k,f1,f2,coverage,schnabel,schnabel_low,schnabel_high,plugin,"
         "chao1,chao1_se,chao1_low,chao1_high,ace,jack1,jack1_se,jack2\n";
}

std::string CsvRow(std::string_view file, const ComparisonRow& row) {
  const std::optional<CensusInterval>& interval = row.census_interval;
  const RichnessEstimates& r = row.richness;
  const std::string fields[] = {
      CsvField(file),
      IntegerField(row.n),
      IntegerField(row.k),
      IntegerField(row.f1),
      IntegerField(row.f2),
      RealField(r.coverage),
      IntegerField(row.schnabel),
      IntegerField(interval ? std::optional<int64_t>(interval->low) : std::nullopt),
      IntegerField(interval ? std::optional<int64_t>(interval->high) : std::nullopt),
      IntegerField(row.plugin),
      RealField(r.chao1),
      RealField(r.chao1_se),
      RealField(r.chao1_low),
      RealField(r.chao1_high),
      RealField(r.ace),
      RealField(r.jack1),
      RealField(r.jack1_se),
      RealField(r.jack2),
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
