#include "compare/command_line.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace frq {

namespace {

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = ProgramAction::UsageError;
  line.error = std::move(error);
  return line;
}

// M of --curves-end: plain decimal digits, from 1 to MaxCurvesEnd.
std::optional<int64_t> CurvesEnd(std::string_view text) {
  int64_t end = 0;
  const char* last = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), last, end);
  if (text.empty() || text[0] == '-' || text[0] == '+' || result.ec != std::errc() ||
      result.ptr != last || end < 1 || end > MaxCurvesEnd) {
    return std::nullopt;
  }
  return end;
}

bool IsCurvesEnd(std::string_view text) { return CurvesEnd(text).has_value(); }

// Figures are many files: standard output cannot take them.
bool IsFiguresDirectory(std::string_view text) { return text != "-"; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // The end's words name MaxCurvesEnd.
  static_assert(MaxCurvesEnd == 1000000000000000);
  static constexpr ValueOption Options[] = {
      {"-o", "a FILE"},
      {"--curves", "a FILE"},
      {"--curves-end", "a whole number of restarts from 1 to 1000000000000000", IsCurvesEnd},
      {"--report", "a FILE"},
      {"--figures", "a directory, not '-'", IsFiguresDirectory},
  };
  ProgramArguments read = ReadProgramArguments(arguments, Options);
  if (read.action == ProgramAction::UsageError) return UsageError(std::move(read.error));
  CommandLine line;
  line.action = read.action;
  line.output = std::move(read.values[0]);
  line.curves = std::move(read.values[1]);
  if (read.values[2]) line.curves_end = CurvesEnd(*read.values[2]);
  line.report = std::move(read.values[3]);
  line.figures = std::move(read.values[4]);
  line.paths = std::move(read.operands);
  if (line.action != ProgramAction::Run) return line;
  if (std::count(line.paths.begin(), line.paths.end(), "-") > 1) {
    return UsageError("'-' (standard input) given twice");
  }
  // Two outputs in one file: the one committed last would replace the
  // other whole. Spellings of one file other than the same word are found
  // by the run, which can ask the system.
  const std::pair<const char*, const std::optional<std::string>*> outputs[] = {
      {"-o", &line.output},
      {"--curves", &line.curves},
      {"--report", &line.report},
      {"--figures", &line.figures}};
  for (size_t a = 0; a < 4; ++a) {
    for (size_t b = a + 1; b < 4; ++b) {
      if (*outputs[a].second && *outputs[a].second == *outputs[b].second) {
        return UsageError(
            std::string("options '") + outputs[a].first + "' and '" + outputs[b].first + "' " +
            (**outputs[a].second == "-" ? "both name standard output" : "name the same FILE"));
      }
    }
  }
  for (size_t a = 1; a < 3; ++a) {
    if (!line.output && *outputs[a].second == "-") {
      return UsageError(std::string("option '") + outputs[a].first +
                        "' names standard output, where the CSV goes without '-o'");
    }
  }
  return line;
}

std::string_view UsageText() {
  return "Usage: frq-compare [-o FILE] [--curves FILE] [--curves-end M] [--report FILE]\n"
         "                   [--figures DIR] [--help] [--version] [PATH...]\n";
}

std::string_view HelpText() {
  return R"(Usage: frq-compare [-o FILE] [--curves FILE] [--curves-end M] [--report FILE]
                   [--figures DIR] [--help] [--version] [PATH...]
Puts the census and plug-in estimates of frq-estimate beside the exact
census maximum-likelihood estimate, a test of its model and the species
richness estimators of ecology, with standard errors and 95% intervals,
mixed-Poisson models of the counts, a lower bound and a range of the
optima, and the restarts still needed, one CSV row per frequency file (any
n up to 2147483647); draws each file's sampling curve on request.

Each PATH is a frequency file (any name) or a directory, whose entries
ending in ".frq" (any letter case) are read in byte order of their names;
"-" (once) is one frequency file read from standard input, named "-".
Without PATH the working directory is read.

  -o FILE          write the CSV to FILE instead of standard output
  --curves FILE    write every file's sampling curve to FILE, as CSV
  --curves-end M   end the curves at M restarts (default: twice each file's
                   n; never below n; at most 10^15)
  --report FILE    write an HTML page to FILE: a verdict per file, the
                   table, and each file's curves drawn
  --figures DIR    write each file's sampling curve, estimates and coverage
                   curve as standalone SVG figures into DIR (made when
                   missing), named after the file, and overview.svg and
                   overview-scaled.svg of every file's curve
  --help           print this help and exit
  --version        print the version and exit
The FILEs and DIR must be different files, and none may end in ".frq".
Each is written only when the run ends, whole, all of them together; one
FILE may be "-", standard output. /dev/stdout and the like are written
into, not replaced.

Columns (NA: no value; Inf: infinite):
  file          the path as given, or as found under a directory
  n, k          restarts; distinct optima
  f1, f2        optima found once; twice
  coverage      sample coverage estimate (Chao and Jost 2012)
  schnabel      census estimate, as frq-estimate gives it (n <= 30000)
  schnabel_low, schnabel_high
                95% likelihood-ratio interval under the census model
  plugin        plug-in estimate, as frq-estimate gives it (n <= 30000)
  chao1, chao1_se, chao1_low, chao1_high
                Chao1, its standard error and 95% log-normal interval
  ace           abundance-based coverage estimator (rare: found 1 to 10 times)
  jack1, jack1_se, jack2
                first-order jackknife and its standard error; second-order
                jackknife
  census_mle    exact maximum-likelihood estimate of the census model
  equal_basins_p
                p-value of a test of equal basins (the census model)
  f3, f4        optima found three times; four times
  ichao1        improved Chao1 (Chiu, Wang, Walther and Chao 2014)
  ace_se        standard error of ACE, as R vegan's estimateR gives it
  ace1          ACE-1 for very uneven basins (Chao and Lee 1992)
  jack_bo, jack_order
                jackknife of the order (1 to 5) Burnham and Overton's test
                selects, and that order
  more_restarts_c99
                extra restarts after which the extrapolated coverage reaches
                0.99; 0 when it has; NA when it cannot grow (no optimum found
                twice)
  more_restarts_g90
                extra restarts after which the extrapolated number of optima
                reaches 0.9 Chao1; 0 when it has
  model         mixed-Poisson family fitted to the counts 1..tau by the
                truncated conditional likelihood (Sanathanan 1972): pois,
                nb, geo2, geo3 (geometric mixtures) or pln
                (Poisson-lognormal, Bulmer 1974); the largest tau where
                one passes its fit test, then the lowest AIC; NA when none
                passes
  model_tau, model_gof_p
                its cut tau; the p-value of its chi-square fit test
  model_estimate
                optima seen more than tau times plus k_tau F(tau)/(F(tau) -
                p0) under the model
  model_low, model_high
                its 95% profile-likelihood interval (Inf: unbounded)
  at_least      one-sided 95% lower limit of Chao1 (Chao 1987), never below k
  range_low, range_high
                the optima the data allow: Chao1's interval joined with the
                passing models' and a reference negative binomial's (Inf
                where the data cannot bound them)
  model_c99, model_c99_high
                extra restarts for an expected coverage of 0.99 under the
                model; the most the range allows
  best, best_method
                the recommended number and where it comes from: census_mle
                (equal basins, told by a test of power 0.8), model, chao1
                or at_least (range_high Inf)
  verdict       enough (at most 5% of the optima and 0.1% of the landing
                chance unseen), restart_more, or lower_bound_only
  notes         words for what the file contradicts and for each missing
                or flagged value (empty when there is none):
                counts_exceed_n counts_short_of_n multiplicity_repeated
                multiplicity_zero data_after_n n_above_30000
                schnabel_overflow plugin_overflow no_finite_mle
                interval_unbounded no_likelihood_interval interval_overflow
                one_restart ace_undefined no_rare_optima negative_variance
                equal_basins_untested jack2_below_k coverage_cannot_grow
                model_untested model_rejected model_log_series
                model_zero_component model_sigma_inf model_flat_component
                model_reduces model_unbounded range_unbounded

Curves (--curves): file, m, method (interpolated below n, observed at n,
extrapolated above), k_m (expected distinct optima after m restarts) with
its 95% interval k_m_low, k_m_high, and coverage_m with its 95% interval
coverage_m_low, coverage_m_high.

A refused or unreadable file gets one line "frq-compare: NAME: reason" on
standard error and no row. Exit status: 0 when every file gave a row, 1
when a file was refused or could not be read, or an output could not be
written, 2 for a usage error. See man frq-compare for every formula.
)";
}

}  // namespace frq
