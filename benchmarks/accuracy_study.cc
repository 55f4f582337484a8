// The accuracy study: frq-compare's estimates, intervals, lower bounds and
// restarts still needed, each held to the truth on landscapes whose number
// of optima M is known: simulated basin shapes, and NK, MAX-CUT and
// travelling-salesman landscapes whose optima are counted by enumeration.
// Every file's row is frq-compare's own (CompareEstimates). Writes the
// tables as Markdown; the same seed gives the same bytes.
//
//   accuracy_study [--seed S] [--quick] [--out PATH] [--write-sets DIR]
//
// --quick     a few files a cell and the smaller real landscapes, for
//             development (seconds instead of minutes)
// --out PATH  where the tables go (default: doc/accuracy.md of the sources)
// --write-sets DIR
//             also writes every file into DIR as a frequency file, with
//             truth.csv (what is known of each) and comparison.csv (the CSV
//             frq-compare gives when run in DIR, as computed here)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compare/comparison.h"
#include "estimators/ext_math.h"
#include "estimators/quantiles.h"
#include "input/frequency_file.h"
#include "input/frequency_table.h"
#include "testing/landscapes.h"
#include "testing/local_search_landscapes.h"
#include "testing/study_landscapes.h"
#include "testing/study_sets.h"
#include "testing/timing.h"

#ifndef FRQ_DEFAULT_STUDY_OUT
#define FRQ_DEFAULT_STUDY_OUT "doc/accuracy.md"
#endif

namespace frq {
namespace {

using namespace test;  // the shared test support

constexpr uint64_t DefaultSeed = 1;
constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// ---------------------------------------------------------------------------
// The measured quantities: one line each. An estimate is a point (low =
// high), an interval its two ends, a lower bound its value (high = Inf),
// an effort column the restarts it leads to, n + the extra restarts. Each
// is held to the truth its `target` names: M, or the true need.

struct Span {
  long double low = 0;
  long double high = 0;
};

enum class Family { Estimate, Interval, LowerBound, Effort };

struct Quantity {
  std::string_view name;
  Family family;
  int64_t KnownTruth::*target;
  std::string_view meaning;  // for the legend
  std::optional<Span> (*measure)(const ComparisonRow&);
};

using Row = ComparisonRow;
using Value = std::optional<double>;

// A value of a row in extended precision.
template <typename T>
std::optional<long double> Extended(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return static_cast<long double>(*value);
}

template <typename T>
std::optional<Span> Point(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return Span{static_cast<long double>(*value), static_cast<long double>(*value)};
}

// The census maximiser; infinite for k = n.
std::optional<long double> CensusMle(const Row& row) {
  if (!row.census_interval) return std::nullopt;
  if (row.census_interval->unbounded) return Infinity;
  return static_cast<long double>(row.census_interval->best);
}

std::optional<Span> CensusLikelihood(const Row& row) {
  const std::optional<CensusInterval>& interval = row.census_interval;
  if (!interval) return std::nullopt;
  const bool endless = interval->unbounded || interval->high_beyond_range;
  return Span{static_cast<long double>(interval->low),
              endless ? Infinity : static_cast<long double>(interval->high)};
}

std::optional<Span> NormalInterval(const Value& value, const Value& se) {
  if (!value || !se) return std::nullopt;
  const long double half = NormalQuantile975 * *se;
  return Span{*value - half, *value + half};
}

// The estimates frq-compare's report marks and quotes as its spread: the
// census maximiser where finite, plug-in, Chao1, iChao1, ACE, ACE-1, jack1,
// jack2 and jack_bo.
std::optional<Span> Spread(const Row& row) {
  const RichnessEstimates& r = row.richness;
  std::optional<Span> spread;
  auto add = [&](std::optional<long double> value) {
    if (!value || std::isinf(*value) || *value < row.k) return;
    if (!spread) spread = Span{*value, *value};
    spread->low = std::min(spread->low, *value);
    spread->high = std::max(spread->high, *value);
  };
  add(CensusMle(row));
  add(Extended(row.plugin));
  for (const Value& value : {r.chao1, r.ichao1, r.ace, r.ace1, r.jack1, r.jack2, r.jack_bo}) {
    add(Extended(value));
  }
  return spread;
}

// Chao1's one-sided 95% log-normal lower limit, k + T / C with T = Chao1 - k
// and C = exp(z sqrt(ln(1 + var / T^2))), z = Phi^-1(0.95): the lower end
// of Chao (1987)'s interval at the one-sided level, formed from the
// stored Chao1 and its standard error.
std::optional<Span> Chao1OneSided(const Row& row) {
  const RichnessEstimates& r = row.richness;
  if (!r.chao1 || !r.chao1_se) return std::nullopt;
  const long double k = row.k;
  const long double excess = *r.chao1 - k;
  if (excess <= 0) return Span{k, Infinity};
  const long double variance = static_cast<long double>(*r.chao1_se) * *r.chao1_se;
  const long double spread =
      Exp(NormalQuantile95 * std::sqrt(Ln(1 + variance / (excess * excess))));
  return Span{k + excess / spread, Infinity};
}

// A lower bound: the value, and no upper end.
template <typename T>
std::optional<Span> AtLeast(const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return Span{static_cast<long double>(*value), Infinity};
}

std::optional<Span> Effort(const Row& row, const ExtraRestarts& extra) {
  if (!extra) return std::nullopt;
  return Point(std::optional<long double>(row.n + *extra));
}

const Recommendation& Recommended(const Row& row) { return row.verdict.recommendation; }

// The chosen model's estimate and its profile interval, when a model fits.
std::optional<Span> ModelEstimate(const Row& row) {
  if (!row.models.model) return std::nullopt;
  return Point(std::optional<long double>(row.models.model->fit.estimate));
}
std::optional<Span> ModelInterval(const Row& row) {
  if (!row.models.model) return std::nullopt;
  return Span{std::floor(row.models.model->low), std::ceil(row.models.model->high)};
}

constexpr auto M = &KnownTruth::optima;

// Every quantity the study measures, in the order of the tables' columns.
const Quantity Quantities[] = {
    {"schnabel", Family::Estimate, M, "frq-estimate's census estimate",
     [](const Row& row) { return Point(row.schnabel); }},
    {"census_mle", Family::Estimate, M, "the exact census maximiser (Inf for k = n)",
     [](const Row& row) { return Point(CensusMle(row)); }},
    {"plugin", Family::Estimate, M, "frq-estimate's plug-in estimate",
     [](const Row& row) { return Point(row.plugin); }},
    {"chao1", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.chao1); }},
    {"ichao1", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.ichao1); }},
    {"ace", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.ace); }},
    {"ace1", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.ace1); }},
    {"jack1", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.jack1); }},
    {"jack2", Family::Estimate, M, "", [](const Row& row) { return Point(row.richness.jack2); }},
    {"jack_bo", Family::Estimate, M, "",
     [](const Row& row) { return Point(row.richness.jack_bo); }},
    {"model_estimate", Family::Estimate, M, "the chosen model's estimate (Inf at a boundary)",
     ModelEstimate},
    {"best", Family::Estimate, M, "the recommended number",
     [](const Row& row) { return Point(std::optional<double>(Recommended(row).best)); }},
    {"best if census", Family::Estimate, M,
     "best on the files where it is the census (best_method census_mle)",
     [](const Row& row) -> std::optional<Span> {
       if (Recommended(row).method != BestMethod::Census) return std::nullopt;
       return Point(std::optional<double>(Recommended(row).best));
     }},

    {"census", Family::Interval, M, "the census likelihood interval [schnabel_low, schnabel_high]",
     CensusLikelihood},
    {"chao1 log-normal", Family::Interval, M, "[chao1_low, chao1_high]",
     [](const Row& row) -> std::optional<Span> {
       if (!row.richness.chao1_low || !row.richness.chao1_high) return std::nullopt;
       return Span{*row.richness.chao1_low, *row.richness.chao1_high};
     }},
    {"ace ± 1.96 se", Family::Interval, M, "ace - 1.96 ace_se to ace + 1.96 ace_se",
     [](const Row& row) { return NormalInterval(row.richness.ace, row.richness.ace_se); }},
    {"jack1 ± 1.96 se", Family::Interval, M, "jack1 - 1.96 jack1_se to jack1 + 1.96 jack1_se",
     [](const Row& row) { return NormalInterval(row.richness.jack1, row.richness.jack1_se); }},
    {"lowest to highest", Family::Interval, M,
     "the lowest to the highest of the report's estimates not below k (census_mle where finite, "
     "plugin, chao1, ichao1, ace, ace1, jack1, jack2, jack_bo)",
     Spread},

    {"model", Family::Interval, M, "the chosen model's profile interval [model_low, model_high]",
     ModelInterval},
    {"range", Family::Interval, M, "the interval the tool stands behind [range_low, range_high]",
     [](const Row& row) -> std::optional<Span> {
       return Span{row.models.range_low, row.models.range_high};
     }},
    {"census if equal", Family::Interval, M,
     "the census interval on the files whose equal-basins test does not reject at a power of "
     "at least 0.8 (those whose best is the census)",
     [](const Row& row) -> std::optional<Span> {
       if (Recommended(row).basins != BasinsReading::Equal) return std::nullopt;
       return CensusLikelihood(row);
     }},
    {"enough: k >= 0.95 M", Family::Interval, M,
     "on the files whose verdict is enough, M within [k, k / 0.95]: at most 5% unseen",
     [](const Row& row) -> std::optional<Span> {
       if (Recommended(row).conclusion != Conclusion::Enough) return std::nullopt;
       return Span{static_cast<long double>(row.k), row.k / 0.95L};
     }},

    {"k", Family::LowerBound, M, "the optima seen",
     [](const Row& row) { return AtLeast(std::optional<int32_t>(row.k)); }},
    {"chao1_low", Family::LowerBound, M, "the low end of Chao1's two-sided 95% interval",
     [](const Row& row) { return AtLeast(row.richness.chao1_low); }},
    {"chao1 one-sided 95%", Family::LowerBound, M,
     "Chao1's one-sided 95% log-normal limit, k + (chao1 - k) / C with "
     "C = exp(1.6449 sqrt(ln(1 + chao1_se^2 / (chao1 - k)^2)))",
     Chao1OneSided},
    {"at_least", Family::LowerBound, M, "frq-compare's at_least",
     [](const Row& row) -> std::optional<Span> {
       return Span{row.models.at_least, Infinity};
     }},
    {"best if lower_bound_only", Family::LowerBound, M,
     "best (at_least) on the files whose verdict is lower_bound_only",
     [](const Row& row) -> std::optional<Span> {
       if (Recommended(row).conclusion != Conclusion::LowerBoundOnly) return std::nullopt;
       return Span{Recommended(row).best, Infinity};
     }},

    {"more_restarts_c99", Family::Effort, &KnownTruth::need_c99,
     "held to the true need for an expected sample coverage of 0.99",
     [](const Row& row) { return Effort(row, row.more_restarts_c99); }},
    {"more_restarts_g90", Family::Effort, &KnownTruth::need_g90,
     "held to the true need for seeing 0.9 M optima in expectation",
     [](const Row& row) { return Effort(row, row.more_restarts_g90); }},
    {"model_c99", Family::Effort, &KnownTruth::need_c99,
     "held to the true need for an expected sample coverage of 0.99",
     [](const Row& row) { return Effort(row, row.models.extra_c99); }},
    {"model_c99_high", Family::Effort, &KnownTruth::need_c99,
     "held to the true need for an expected sample coverage of 0.99",
     [](const Row& row) { return Effort(row, row.models.extra_c99_high); }},
    {"enough", Family::Effort, &KnownTruth::need_c99,
     "n alone, on the files whose verdict is enough, held to the true need for a coverage of "
     "0.99",
     [](const Row& row) -> std::optional<Span> {
       if (Recommended(row).conclusion != Conclusion::Enough) return std::nullopt;
       return Span{static_cast<long double>(row.n), static_cast<long double>(row.n)};
     }},
};
constexpr size_t QuantityCount = std::size(Quantities);

// ---------------------------------------------------------------------------
// What each table reports of a family: a statistic over the files of a
// cell where the quantity has a value.

enum class Summary { Median, Share };

struct Statistic {
  std::string_view title;
  Family family;
  Summary summary;
  // The file's value (for a share, 1 or 0), its span held to `target`.
  long double (*of)(const Span& span, long double target);
  const char* format;  // printf format of the summary
};

const Statistic Statistics[] = {
    {"Median relative error, (estimate - M) / M", Family::Estimate, Summary::Median,
     [](const Span& s, long double m) { return (s.low - m) / m; }, "%+.2Lf"},
    {"Share of files whose estimate lies below M", Family::Estimate, Summary::Share,
     [](const Span& s, long double m) -> long double { return s.low < m; }, "%.2Lf"},
    {"Share of files whose interval contains M", Family::Interval, Summary::Share,
     [](const Span& s, long double m) -> long double { return s.low <= m && m <= s.high; },
     "%.2Lf"},
    {"Share of files whose lower bound holds (is at most M)", Family::LowerBound, Summary::Share,
     [](const Span& s, long double m) -> long double { return s.low <= m; }, "%.2Lf"},
    {"Share of files where n + the extra restarts reach the true need", Family::Effort,
     Summary::Share, [](const Span& s, long double need) -> long double { return s.low >= need; },
     "%.2Lf"},
    {"Median of (n + the extra restarts) / the true need", Family::Effort, Summary::Median,
     [](const Span& s, long double need) { return s.low / need; }, "%.2Lf"},
};

// ---------------------------------------------------------------------------
// The files, and the cells they are grouped in.

struct Measured {
  std::optional<Span> values[QuantityCount];
};

struct Cell {
  std::vector<int> order;  // sorts the cells
  std::vector<std::string> labels;
  std::vector<size_t> files;
};

struct Grouping {
  std::string heading;
  std::string introduction;
  std::vector<std::string> label_names;
  std::vector<Cell> cells;

  void Add(std::vector<int> order, std::vector<std::string> labels, size_t file) {
    for (Cell& cell : cells) {
      if (cell.order == order) {
        cell.files.push_back(file);
        return;
      }
    }
    cells.push_back({std::move(order), std::move(labels), {file}});
  }
};

// How thoroughly a file's restarts sampled its landscape, as the file
// itself shows it: frq-compare's own grouping (compare/verdict.h), by
// which the report draws an interval as 95% only where it held here.
Thinness ThinnessOf(const FrequencyClasses& record) {
  return frq::ThinnessOf(record.k, record.Count(1));
}

// A seed for one piece of the study, from the run's seed and its place.
uint64_t SeedOf(uint64_t seed, std::initializer_list<uint64_t> place) {
  TestRandom mix(seed);
  uint64_t value = mix.Next();
  for (const uint64_t part : place) {
    TestRandom step(value ^ (part * 0xD1B54A32D192ED03ull));
    value = step.Next();
  }
  return value;
}

struct KnownLandscape {
  KnownTruth truth;  // regime left empty
  std::vector<double> chances;
};

KnownLandscape Known(std::string kind, std::string params, std::vector<double> chances) {
  KnownLandscape landscape{{std::move(kind), std::move(params), "", 0, 0, 0}, std::move(chances)};
  landscape.truth.optima = static_cast<int64_t>(landscape.chances.size());
  landscape.truth.need_c99 = RestartsForCoverage(landscape.chances, 0.99L).value_or(-1);
  landscape.truth.need_g90 = RestartsToSee(landscape.chances, 0.9L).value_or(-1);
  return landscape;
}

// ---------------------------------------------------------------------------
// The simulated landscapes.

struct Shape {
  std::string tag;   // in file names
  std::string kind;  // in the tables
  std::string params;
  bool drawn;  // its weights are drawn at random, afresh for each replicate
  std::vector<double> (*weights)(int32_t optima, uint64_t seed);
};

const Shape Shapes[] = {
    {"uniform", "uniform", "", false, [](int32_t m, uint64_t) { return UniformWeights(m); }},
    {"zipf0.5", "Zipf", "s = 0.5", false, [](int32_t m, uint64_t) { return ZipfWeights(m, 0.5); }},
    {"zipf1", "Zipf", "s = 1", false, [](int32_t m, uint64_t) { return ZipfWeights(m, 1); }},
    {"zipf1.5", "Zipf", "s = 1.5", false, [](int32_t m, uint64_t) { return ZipfWeights(m, 1.5); }},
    {"geom10", "geometric", "largest/smallest = 10", false,
     [](int32_t m, uint64_t) { return GeometricWeights(m, 10); }},
    {"geom1000", "geometric", "largest/smallest = 1000", false,
     [](int32_t m, uint64_t) { return GeometricWeights(m, 1000); }},
    {"lognormal1", "log-normal", "sigma = 1", true,
     [](int32_t m, uint64_t seed) { return LogNormalWeights(m, 1, seed); }},
    {"lognormal2", "log-normal", "sigma = 2", true,
     [](int32_t m, uint64_t seed) { return LogNormalWeights(m, 2, seed); }},
};

struct Regime {
  std::string_view name;
  std::vector<double> ratios;  // n / M
};

const Regime Regimes[] = {
    {"sparse", {0.05, 0.1, 0.15}},
    {"moderate", {0.3, 0.6, 1, 1.5}},
    {"dense", {3, 5, 10}},
};

constexpr int32_t SimulatedOptima[] = {100, 1000};

// ---------------------------------------------------------------------------
// The real landscapes.

// The kinds in turn: each problem under best, then first improvement.
struct RealKind {
  const char* tag;
  const char* name;
};
const RealKind RealKinds[] = {
    {"nk-best", "NK, best improvement"},         {"nk-first", "NK, first improvement"},
    {"cut-best", "MAX-CUT, best improvement"},   {"cut-first", "MAX-CUT, first improvement"},
    {"tsp-best", "TSP 2-opt, best improvement"}, {"tsp-first", "TSP 2-opt, first improvement"},
};

struct RealLandscape {
  size_t kind;  // index into the study's kinds
  std::string tag;
  uint32_t points;
  KnownLandscape known;
};

constexpr int32_t RealRestarts[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

// The landscape's landing chances under `climber`; instances whose
// neighbours tie (never seen, but possible) give way to the next seed.
template <typename Make>
std::vector<double> ChancesOfClimbs(Make make, Climber climber, uint64_t seed) {
  for (uint64_t attempt = 0;; ++attempt) {
    const auto [fitness, neighbours] = make(seed + attempt);
    const std::optional<LandingChances> landing = ClimbFromEveryStart(fitness, neighbours, climber);
    if (landing) return landing->chances;
  }
}

struct Options {
  uint64_t seed = DefaultSeed;
  bool quick = false;
  std::string out = FRQ_DEFAULT_STUDY_OUT;
  std::string sets;
};

class Study {
 public:
  explicit Study(const Options& options) : options_(options) {}

  int Run();

 private:
  int RealReplicates() const { return options_.quick ? 1 : 30; }
  void MakeSimulatedFiles();
  void MakeRealFiles();
  void AddReal(size_t kind, const std::string& tag, const std::string& params, uint32_t points,
               Climber climber, std::vector<double> chances);
  void Measure();
  std::string Markdown() const;
  std::string Command() const;
  std::string Tables(const Grouping& grouping) const;
  std::string Landscapes() const;
  bool WriteSets(std::string& error) const;

  Options options_;
  std::vector<StudyFile> files_;
  std::vector<Measured> measured_;
  std::vector<ComparisonRow> rows_;
  Grouping by_shape_;
  Grouping by_thinness_;
  Grouping by_kind_;
  // The true needs (c99, g90) of each simulated file, per shape and M.
  std::vector<std::vector<std::vector<std::pair<int64_t, int64_t>>>> simulated_needs_;
  std::vector<RealLandscape> real_;
};

void Study::MakeSimulatedFiles() {
  const int replicates = options_.quick ? 4 : 300;
  by_shape_ = {"Simulated landscapes, by shape and regime",
               "Each cell holds " + std::to_string(replicates) +
                   " files for each n/M of its regime and each M of 100 and 1000.",
               {"shape", "regime"},
               {}};
  by_thinness_ = {"Simulated landscapes, by what the file shows",
                  "Every simulated file again, grouped by its own singletons: thin when most "
                  "optima seen were seen once (f1 > k/2), thick when at most a tenth were "
                  "(f1 <= k/10), middling between.",
                  {"thinness"},
                  {}};
  simulated_needs_.assign(std::size(Shapes), std::vector<std::vector<std::pair<int64_t, int64_t>>>(
                                                 std::size(SimulatedOptima)));
  for (size_t s = 0; s < std::size(Shapes); ++s) {
    const Shape& shape = Shapes[s];
    for (size_t m = 0; m < std::size(SimulatedOptima); ++m) {
      const int32_t optima = SimulatedOptima[m];
      // One landscape per shape and M; a shape drawn at random draws one
      // for each replicate, and uses it at every n/M.
      const bool drawn = shape.drawn;
      std::vector<KnownLandscape> landscapes;
      std::vector<RestartSampler> samplers;
      for (int r = 0; r < (drawn ? replicates : 1); ++r) {
        const uint64_t landscape_seed =
            SeedOf(options_.seed, {2, s, m, drawn ? static_cast<uint64_t>(r) : 0});
        landscapes.push_back(
            Known(shape.kind, shape.params, ChancesOf(shape.weights(optima, landscape_seed))));
        samplers.emplace_back(landscapes.back().chances);
      }
      for (size_t g = 0; g < std::size(Regimes); ++g) {
        for (const double ratio : Regimes[g].ratios) {
          const auto restarts = std::max(1, static_cast<int32_t>(std::lround(ratio * optima)));
          for (int r = 0; r < replicates; ++r) {
            const size_t l = drawn ? static_cast<size_t>(r) : 0;
            TestRandom random(SeedOf(options_.seed, {1, s, m, static_cast<uint64_t>(restarts),
                                                     static_cast<uint64_t>(r)}));
            char name[96];
            std::snprintf(name, sizeof name, "sim-%s-M%04d-x%05.2f-%03d.frq", shape.tag.c_str(),
                          optima, ratio, r);
            StudyFile file{name, landscapes[l].truth, samplers[l].Record(restarts, random)};
            file.truth.regime = std::string(Regimes[g].name);
            simulated_needs_[s][m].emplace_back(file.truth.need_c99, file.truth.need_g90);
            const size_t index = files_.size();
            files_.push_back(std::move(file));
            by_shape_.Add({static_cast<int>(s), static_cast<int>(g)},
                          {shape.kind + (shape.params.empty() ? "" : ", " + shape.params),
                           std::string(Regimes[g].name)},
                          index);
            const auto thinness = static_cast<size_t>(ThinnessOf(files_.back().record));
            by_thinness_.Add({static_cast<int>(thinness)},
                             {std::string(ThinnessName(static_cast<Thinness>(thinness)))}, index);
          }
        }
      }
    }
  }
  std::sort(by_thinness_.cells.begin(), by_thinness_.cells.end(),
            [](const Cell& a, const Cell& b) { return a.order < b.order; });
}

void Study::AddReal(size_t kind, const std::string& tag, const std::string& params, uint32_t points,
                    Climber climber, std::vector<double> chances) {
  const bool best = climber == Climber::BestImprovement;
  const size_t k = kind * 2 + (best ? 0 : 1);
  real_.push_back({k, tag, points, Known(RealKinds[k].name, params, std::move(chances))});
}

void Study::MakeRealFiles() {
  const std::vector<int> nk_bits =
      options_.quick ? std::vector<int>{12, 14} : std::vector<int>{12, 14, 16, 18};
  const std::vector<int> nk_epistasis =
      options_.quick ? std::vector<int>{2, 6} : std::vector<int>{1, 2, 4, 6, 8};
  const std::vector<int> cut_vertices =
      options_.quick ? std::vector<int>{14} : std::vector<int>{14, 16, 18};
  const std::vector<int> tour_cities =
      options_.quick ? std::vector<int>{8} : std::vector<int>{8, 9, 10};
  const int instances = options_.quick ? 1 : 2;
  const Climber climbers[] = {Climber::BestImprovement, Climber::FirstImprovement};

  for (const int n : nk_bits) {
    for (const int k : nk_epistasis) {
      auto make = [&](uint64_t seed) {
        std::vector<double> fitness = NkFitness(RandomNk(n, k, seed));
        Neighbours around = [n](uint32_t point, std::vector<uint32_t>& out) {
          BitFlipNeighbours(n, point, out);
        };
        return std::pair(std::move(fitness), std::move(around));
      };
      const uint64_t seed =
          SeedOf(options_.seed, {3, static_cast<uint64_t>(n), static_cast<uint64_t>(k)});
      for (const Climber climber : climbers) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "N%02dK%d", n, k);
        AddReal(0, tag, "N = " + std::to_string(n) + ", K = " + std::to_string(k), uint32_t{1} << n,
                climber, ChancesOfClimbs(make, climber, seed));
      }
    }
  }
  for (const int v : cut_vertices) {
    for (int i = 0; i < instances; ++i) {
      auto make = [&](uint64_t seed) {
        std::vector<double> fitness = CutValues(v, RandomCutWeights(v, seed));
        Neighbours around = [v](uint32_t point, std::vector<uint32_t>& out) {
          BitFlipNeighbours(v, point, out);
        };
        return std::pair(std::move(fitness), std::move(around));
      };
      const uint64_t seed =
          SeedOf(options_.seed, {4, static_cast<uint64_t>(v), static_cast<uint64_t>(i)});
      for (const Climber climber : climbers) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "V%02di%d", v, i);
        AddReal(1, tag,
                std::to_string(v) + " vertices, weights uniform on [-1, 1), instance " +
                    std::to_string(i),
                uint32_t{1} << v, climber, ChancesOfClimbs(make, climber, seed));
      }
    }
  }
  for (const int c : tour_cities) {
    for (int i = 0; i < instances; ++i) {
      const uint64_t seed =
          SeedOf(options_.seed, {5, static_cast<uint64_t>(c), static_cast<uint64_t>(i)});
      auto make = [&](uint64_t attempt_seed) {
        auto tours = std::make_shared<TwoOptTours>(c, RandomDistances(c, attempt_seed));
        std::vector<double> fitness = tours->Fitness();
        Neighbours around = [tours](uint32_t point, std::vector<uint32_t>& out) {
          tours->Neighbours(point, out);
        };
        return std::pair(std::move(fitness), std::move(around));
      };
      uint32_t points = 1;
      for (int j = 3; j < c; ++j) points *= static_cast<uint32_t>(j);  // (c-1)!/2
      for (const Climber climber : climbers) {
        char tag[32];
        std::snprintf(tag, sizeof tag, "C%02di%d", c, i);
        AddReal(2, tag, std::to_string(c) + " cities, instance " + std::to_string(i), points,
                climber, ChancesOfClimbs(make, climber, seed));
      }
    }
  }

  by_kind_ = {"Real landscapes, by kind and thinness",
              "Each landscape gives " + std::to_string(RealReplicates()) +
                  " files for each n of 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000 and "
                  "20000; a file is thin when most optima seen were seen once (f1 > k/2), thick "
                  "when at most a tenth were (f1 <= k/10), middling between.",
              {"kind", "thinness"},
              {}};
  const int replicates = RealReplicates();
  for (size_t l = 0; l < real_.size(); ++l) {
    const RealLandscape& landscape = real_[l];
    const RestartSampler sampler(landscape.known.chances);
    for (const int32_t restarts : RealRestarts) {
      for (int r = 0; r < replicates; ++r) {
        TestRandom random(SeedOf(
            options_.seed, {6, l, static_cast<uint64_t>(restarts), static_cast<uint64_t>(r)}));
        char name[96];
        std::snprintf(name, sizeof name, "%s-%s-n%05d-%02d.frq", RealKinds[landscape.kind].tag,
                      landscape.tag.c_str(), restarts, r);
        StudyFile file{name, landscape.known.truth, sampler.Record(restarts, random)};
        const auto thinness = static_cast<size_t>(ThinnessOf(file.record));
        file.truth.regime = std::string(ThinnessName(static_cast<Thinness>(thinness)));
        by_kind_.Add({static_cast<int>(landscape.kind), static_cast<int>(thinness)},
                     {RealKinds[landscape.kind].name,
                      std::string(ThinnessName(static_cast<Thinness>(thinness)))},
                     files_.size());
        files_.push_back(std::move(file));
      }
    }
  }
  std::sort(by_kind_.cells.begin(), by_kind_.cells.end(),
            [](const Cell& a, const Cell& b) { return a.order < b.order; });
}

void Study::Measure() {
  auto scratch = std::make_unique<FrequencyTable>();
  measured_.resize(files_.size());
  rows_.resize(files_.size());
  for (size_t i = 0; i < files_.size(); ++i) {
    rows_[i] = CompareEstimates(files_[i].record, ReadFlags{}, *scratch);
    for (size_t q = 0; q < QuantityCount; ++q) {
      measured_[i].values[q] = Quantities[q].measure(rows_[i]);
    }
  }
}

std::string Study::Command() const {
  std::string command = "build/release/accuracy_study";
  if (options_.seed != DefaultSeed) command += " --seed " + std::to_string(options_.seed);
  if (options_.quick) command += " --quick";
  return command;
}

// One Markdown table per statistic: a row per cell, a column per quantity
// of the statistic's family.
std::string Study::Tables(const Grouping& grouping) const {
  std::string text = "## " + grouping.heading + "\n\n" + grouping.introduction + "\n";
  for (const Statistic& statistic : Statistics) {
    text += "\n### " + std::string(statistic.title) + "\n\n|";
    std::string rule = "|";
    for (const std::string& label : grouping.label_names) {
      text += " " + label + " |";
      rule += " --- |";
    }
    text += " files |";
    rule += " ---: |";
    for (const Quantity& quantity : Quantities) {
      if (quantity.family != statistic.family) continue;
      text += " " + std::string(quantity.name) + " |";
      rule += " ---: |";
    }
    text += "\n" + rule + "\n";
    for (const Cell& cell : grouping.cells) {
      text += "|";
      for (const std::string& label : cell.labels) text += " " + label + " |";
      text += " " + std::to_string(cell.files.size()) + " |";
      for (size_t q = 0; q < QuantityCount; ++q) {
        const Quantity& quantity = Quantities[q];
        if (quantity.family != statistic.family) continue;
        std::vector<long double> values;
        for (const size_t f : cell.files) {
          const std::optional<Span>& span = measured_[f].values[q];
          if (!span) continue;
          const auto target = static_cast<long double>(files_[f].truth.*quantity.target);
          values.push_back(statistic.of(*span, target));
        }
        if (values.empty()) {
          text += " n/a |";
          continue;
        }
        long double summary = 0;
        if (statistic.summary == Summary::Median) {
          std::sort(values.begin(), values.end());
          const size_t middle = values.size() / 2;
          summary =
              values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
        } else {
          for (const long double value : values) summary += value;
          summary /= static_cast<long double>(values.size());
        }
        char entry[64];
        if (std::isinf(summary)) {
          std::snprintf(entry, sizeof entry, "%sInf", summary > 0 ? "+" : "-");
        } else {
          std::snprintf(entry, sizeof entry, statistic.format, summary);
        }
        text += ' ';
        text += entry;
        if (values.size() < cell.files.size()) {
          // The share of the cell's files that have the value, rounded
          // down, so that 100% means all of them and 0% none.
          const size_t percent = values.size() * 100 / cell.files.size();
          text += percent == 0 ? std::string(" (<1%)") : " (" + std::to_string(percent) + "%)";
        }
        text += " |";
      }
      text += "\n";
    }
  }
  return text;
}

std::string Study::Landscapes() const {
  std::string text =
      "## The landscapes\n\n"
      "Each landscape is a list of landing chances p_i, one per optimum: the share of "
      "restarts that end on it. A file of n restarts is a multinomial draw of n from them. "
      "need_c99 is the true need of restarts for an expected sample coverage of 0.99, the "
      "fewest m with sum_i p_i [1 - (1 - p_i)^m] >= 0.99; need_g90 the fewest m with "
      "sum_i [1 - (1 - p_i)^m] >= 0.9 M, seeing 90% of the optima in expectation.\n\n"
      "### Simulated\n\n"
      "Basin weights for i = 1..M: uniform; Zipf 1/i^s; geometric q^(i-1) with q set by the "
      "ratio of the largest weight to the smallest; log-normal e^(sigma Z), Z standard "
      "normal, drawn afresh for each replicate and used at every n/M (its needs below "
      "are the medians over its draws). n = n/M times M, rounded; the regimes are sparse (n/M of "
      "0.05, 0.1, 0.15), "
      "moderate (0.3, 0.6, 1, 1.5) and dense (3, 5, 10).\n\n"
      "| shape | M | need_c99 | need_g90 |\n| --- | ---: | ---: | ---: |\n";
  for (size_t s = 0; s < std::size(Shapes); ++s) {
    for (size_t m = 0; m < std::size(SimulatedOptima); ++m) {
      std::vector<int64_t> c99;
      std::vector<int64_t> g90;
      for (const auto& [need_c99, need_g90] : simulated_needs_[s][m]) {
        c99.push_back(need_c99);
        g90.push_back(need_g90);
      }
      std::sort(c99.begin(), c99.end());
      std::sort(g90.begin(), g90.end());
      const Shape& shape = Shapes[s];
      text += "| " + shape.kind + (shape.params.empty() ? "" : ", " + shape.params) + " | " +
              std::to_string(SimulatedOptima[m]) + " | " + std::to_string(c99[c99.size() / 2]) +
              " | " + std::to_string(g90[g90.size() / 2]) + " |\n";
    }
  }
  text +=
      "\n### Real\n\n"
      "Every point of the search space is enumerated; M is the number of strict local "
      "optima (every neighbour strictly less fit). NK landscapes on N bits: bit i "
      "contributes a value, uniform on [0, 1), for each setting of bits i to i+K (mod N); "
      "the fitness is their mean. MAX-CUT: the complete graph, edge weights uniform on "
      "[-1, 1), the fitness the weight of the edges cut. NK and MAX-CUT move by single bit "
      "flips. TSP: C cities with symmetric distances uniform on [0, 1) (no triangle "
      "inequality: Euclidean instances of this size have only one to three 2-opt optima), "
      "every tour (a tour and its reverse one), 2-opt moves, the fitness minus the length. A "
      "restart climbs from a uniformly "
      "random point: best improvement to the fittest neighbour while it is fitter (an "
      "optimum's chance is its basin's share of the points); first improvement to the "
      "first fitter neighbour in a fresh random order, which is any fitter neighbour with "
      "equal chance, so the chances are computed exactly from every start at once rather "
      "than estimated from sampled climbs.\n\n"
      "| kind | landscape | points | M | largest p | smallest p | need_c99 | need_g90 |\n"
      "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |\n";
  for (const RealLandscape& landscape : real_) {
    const std::vector<double>& p = landscape.known.chances;
    char chances[64];
    std::snprintf(chances, sizeof chances, "%.3g | %.3g", *std::max_element(p.begin(), p.end()),
                  *std::min_element(p.begin(), p.end()));
    const KnownTruth& truth = landscape.known.truth;
    text += "| " + std::string(RealKinds[landscape.kind].name) + " | " + truth.params + " | " +
            std::to_string(landscape.points) + " | " + std::to_string(truth.optima) + " | " +
            chances + " | " + std::to_string(truth.need_c99) + " | " +
            std::to_string(truth.need_g90) + " |\n";
  }
  return text;
}

std::string Study::Markdown() const {
  std::string text =
      "# Accuracy of the estimates on landscapes of known size\n\n"
      "This file is generated: `" +
      Command() +
      "`, run from the top of the sources after `cmake --build --preset release`, writes it "
      "(seed " +
      std::to_string(options_.seed) + ", " + std::to_string(files_.size()) +
      " files). Do not edit it by hand.\n\n"
      "Each file is a record of n restarts on a landscape whose number of optima M is known. "
      "Its row is the one frq-compare writes for it; each column is then held to the truth. "
      "A cell's figure is taken over the files where the column has a value; when some lack "
      "it, the share that have it follows in parentheses (rounded down); n/a when none has "
      "it. An interval that holds what it claims contains M in about 0.95 of the files of "
      "every cell, and a 95% lower bound is at most M in at least 0.95 of them.\n\n"
      "What the columns hold:\n\n";
  for (const Quantity& quantity : Quantities) {
    if (quantity.meaning.empty()) continue;
    text += "- `" + std::string(quantity.name) + "`: " + std::string(quantity.meaning) + ".\n";
  }
  text += "- Other estimates are frq-compare's columns of the same name.\n\n";
  text += Landscapes() + "\n" + Tables(by_shape_) + "\n" + Tables(by_thinness_) + "\n" +
          Tables(by_kind_);
  return text;
}

bool Study::WriteSets(std::string& error) const {
  std::vector<size_t> order(files_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // frq-compare lists a directory's files in byte order of their names.
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return files_[a].name < files_[b].name; });
  std::vector<StudyFile> sorted;
  std::string csv(CsvHeader());
  for (const size_t i : order) {
    sorted.push_back(files_[i]);
    csv += CsvRow(files_[i].name, rows_[i]);
  }
  return WriteStudySet(options_.sets, sorted, error) &&
         WriteWholeFile(options_.sets + "/comparison.csv", csv, error);
}

int Study::Run() {
  const auto start = Clock::now();
  MakeSimulatedFiles();
  const size_t simulated = files_.size();
  const double simulated_made = Since(start);
  MakeRealFiles();
  const double made = Since(start);
  Measure();
  const double measured = Since(start);

  std::string error;
  const std::string temporary = options_.out + ".new";
  if (!WriteWholeFile(temporary, Markdown(), error)) {
    std::fprintf(stderr, "accuracy_study: %s\n", error.c_str());
    return 1;
  }
  std::error_code code;
  std::filesystem::rename(temporary, options_.out, code);
  if (code) {
    std::fprintf(stderr, "accuracy_study: cannot rename %s: %s\n", temporary.c_str(),
                 code.message().c_str());
    return 1;
  }
  if (!options_.sets.empty() && !WriteSets(error)) {
    std::fprintf(stderr, "accuracy_study: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "%zu files (%zu simulated, made in %.1f s; %zu real on %zu landscapes, made in "
      "%.1f s): compared in %.1f s, %.1f s in all; tables in %s\n",
      files_.size(), simulated, simulated_made, files_.size() - simulated, real_.size(),
      made - simulated_made, measured - made, Since(start), options_.out.c_str());
  return 0;
}

int Main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--seed" && has_value) {
      char* end = nullptr;
      options.seed = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0' || end == argv[i]) {
        std::fprintf(stderr, "accuracy_study: --seed takes a whole number\n");
        return 2;
      }
    } else if (arg == "--out" && has_value) {
      options.out = argv[++i];
    } else if (arg == "--write-sets" && has_value) {
      options.sets = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: accuracy_study [--seed S] [--quick] [--out PATH] [--write-sets DIR]\n");
      return 2;
    }
  }
  return Study(options).Run();
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
