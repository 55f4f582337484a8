// The species-richness estimators of ecology, read with every restart as a
// sample that holds the one optimum it reached: sample coverage, Chao1 with
// its standard error and log-normal interval, ACE, and the first- and
// second-order jackknives, in the small-sample forms that R's vegan gives.
//
// Every estimator is k plus a correction formed from n and the class counts
// f[1..n] (f[c] = 0 for c > n). For a table whose k differs from
// f[1] + ... + f[n] (a multiplicity listed twice, or counts at
// multiplicity 0 or above n), k stays the k of the file, as frq-estimate
// reports it, and the corrections use the class counts as read.
#pragma once

#include <optional>

#include "input/frequency_table.h"

namespace frq {

// Each value is absent where it is undefined (ACE when every rare optimum
// is a singleton), or where the table's counts make it so (a negative
// variance, which only k below f[1] can give).
struct RichnessEstimates {
  std::optional<double> coverage;
  std::optional<double> chao1;
  std::optional<double> chao1_se;
  std::optional<double> chao1_low;
  std::optional<double> chao1_high;
  std::optional<double> ace;
  std::optional<double> jack1;
  std::optional<double> jack1_se;
  std::optional<double> jack2;
};

// Optima found at most this often are the rare ones of ACE.
inline constexpr int32_t AceRareLimit = 10;

// The estimates for a table the reader accepted (n >= 1), formed in
// extended precision and stored as doubles.
RichnessEstimates EstimateRichness(const FrequencyTable& table);

}  // namespace frq
