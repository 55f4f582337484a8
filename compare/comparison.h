// One row of frq-compare: the census and plug-in estimates of frq-estimate
// beside the ecology estimators and the restarts still needed, for one
// frequency table, and its CSV line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "estimators/census_interval.h"
#include "estimators/richness.h"
#include "estimators/sampling_curve.h"
#include "input/frequency_table.h"

namespace frq {

struct ComparisonRow {
  int32_t n = 0;
  int32_t k = 0;
  int32_t f1 = 0;
  int32_t f2 = 0;
  std::optional<int32_t> schnabel;                // none when the census overflows
  std::optional<CensusInterval> census_interval;  // none when k >= n
  std::optional<int32_t> plugin;                  // none when the plug-in overflows
  RichnessEstimates richness;
  ExtraRestarts more_restarts_c99;  // none when the coverage cannot grow
  ExtraRestarts more_restarts_g90;
};

// The classes f[1..n] of a table the reader accepted, as the sampling curve
// takes them: those with optima, in increasing c.
SampleCounts CountsOf(const FrequencyTable& table);

// The row of a table the reader accepted, with `curve` its sampling curve.
// The census and plug-in are the very calls frq-estimate makes, so their
// values are its own, bit for bit.
ComparisonRow CompareEstimates(const FrequencyTable& table, const SamplingCurve& curve);
ComparisonRow CompareEstimates(const FrequencyTable& table);

// The names of the columns after `file`, and the fields of a row in them,
// as the CSV line has them.
std::vector<std::string_view> ColumnNames();
std::vector<std::string> RowFields(const ComparisonRow& row);

// The CSV header line, LF-ended.
std::string_view CsvHeader();

// The CSV line of `file`'s row, LF-ended; an absent value is NA.
std::string CsvRow(std::string_view file, const ComparisonRow& row);

}  // namespace frq
