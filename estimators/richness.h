// The species-richness estimators of ecology, read with every restart as a
// sample that holds the one optimum it reached: sample coverage, Chao1 with
// its standard error and log-normal interval, iChao1, ACE with its standard
// error, ACE-1, and the jackknives of order 1 to 5 with the order the
// sequential test of Burnham and Overton (1979) selects, in the
// small-sample forms that R's vegan gives where it gives them.
//
// Every estimator is k plus a correction formed from n and the class counts
// f[1..n] (f[c] = 0 for c > n). For a record whose k differs from
// f[1] + ... + f[n] (a multiplicity listed twice, or counts at
// multiplicity 0 or above n), k stays the k of the file, as frq-estimate
// reports it, and the corrections use the class counts as read.
#pragma once

#include <cstdint>
#include <optional>

#include "input/frequency_classes.h"

namespace frq {

// Each value is absent where it is undefined; the marks say why.
struct RichnessEstimates {
  std::optional<double> coverage;  // none for n = 1, where it is 0/0
  std::optional<double> chao1;
  std::optional<double> chao1_se;
  std::optional<double> chao1_low;
  std::optional<double> chao1_high;
  std::optional<double> ichao1;
  std::optional<double> ace;
  std::optional<double> ace_se;
  std::optional<double> ace1;
  std::optional<double> jack1;
  std::optional<double> jack1_se;
  std::optional<double> jack2;
  std::optional<double> jack_bo;
  int32_t jack_order = 1;  // the order of jack_bo

  // ACE, its standard error and ACE-1 are undefined: every rare optimum is
  // a singleton (zero coverage of the rare ones).
  bool ace_undefined = false;
  // No optimum is rare: ACE and ACE-1 are k, and vegan's standard error is
  // 0/0.
  bool no_rare_optima = false;
  // A variance came out negative (Chao1's or ACE's), its standard error and
  // interval absent: only counts that contradict k can cause it.
  bool negative_variance = false;
};

// Optima found at most this often are the rare ones of ACE.
inline constexpr int32_t AceRareLimit = 10;

// The highest jackknife order the sequential test may select.
inline constexpr int32_t JackknifeMaxOrder = 5;

// The estimates for a record the reader accepted (n >= 1), formed in
// extended precision and stored as doubles.
RichnessEstimates EstimateRichness(const FrequencyClasses& record);

// The generalised jackknife of order 1 <= `order` <= min(5, n), each
// restart a deleted unit: k plus the sum over c <= order of f[c] times
//   -(sum over i from c to order of (-1)^i (n - i)^order / ((i - c)! (order - i)!)) / n^(c),
// n^(c) the falling factorial n (n - 1) ... (n - c + 1) (Burnham and
// Overton 1978); orders 1 and 2 are jack1 and jack2.
long double Jackknife(const FrequencyClasses& record, int32_t order);

}  // namespace frq
