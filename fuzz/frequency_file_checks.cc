#include "fuzz/frequency_file_checks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "estimators/ext_math.h"
#include "estimators/random_source.h"
#include "input/frequency_file.h"
#include "input/frequency_table.h"
#include "testing/report_order.h"

namespace frq::test {

namespace {

// The straightforward bootstrap makes n x 1000 draws through the generator
// and sums a logarithm per term: compared only where that stays cheap.
constexpr int32_t ReferenceLimit = 64;

// A broken guarantee ends the run as a crash, so that the fuzzer keeps the
// input.
void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckMarks(const FrequencyTable& table, const TableEstimates& e) {
  // The census and the plug-in set only the overflow mark; a census result
  // is at least K, a plug-in result is a sum of such results.
  Require(!e.census.inconsistent && !e.plugin.inconsistent);
  Require(e.census.overflow || e.S >= table.k);
  Require(e.plugin.overflow || e.P >= 0);
  // The bootstrap checks consistency before any draw: never both marks.
  Require(!(e.bootstrap_flags.overflow && e.bootstrap_flags.inconsistent));
  if (!e.census.overflow && !e.bootstrap_flags.overflow && !e.bootstrap_flags.inconsistent) {
    Require(std::isfinite(e.bootstrap));
    Require(Round(static_cast<long double>(e.bootstrap)) >= 0);
  }
}

bool SameFlags(const EstimateFlags& a, const EstimateFlags& b) {
  return a.overflow == b.overflow && a.inconsistent == b.inconsistent;
}

bool SameFlags(const ReadFlags& a, const ReadFlags& b) {
  return a.counts_exceed_n == b.counts_exceed_n && a.counts_short_of_n == b.counts_short_of_n &&
         a.data_after_n == b.data_after_n && a.multiplicity_repeated == b.multiplicity_repeated &&
         a.multiplicity_zero == b.multiplicity_zero;
}

void CheckAgainstReference(const FrequencyTable& table, const TableEstimates& fast) {
  RandomState state;
  const TableEstimates slow = RecordInReportOrder(table, state, ReferenceEstimators);
  Require(SameFlags(fast.census, slow.census));
  if (!fast.census.overflow) Require(fast.S == slow.S);
  Require(SameFlags(fast.bootstrap_flags, slow.bootstrap_flags));
  if (!fast.census.overflow && !fast.bootstrap_flags.overflow &&
      !fast.bootstrap_flags.inconsistent) {
    Require(std::memcmp(&fast.bootstrap, &slow.bootstrap, sizeof fast.bootstrap) == 0);
  }
  Require(SameFlags(fast.plugin, slow.plugin));
  if (!fast.plugin.overflow) Require(fast.P == slow.P);
}

// The reader's outcome must not depend on how the source cuts the bytes.
void CheckReadByteByByte(std::string_view bytes, const ReadOutcome& whole,
                         const FrequencyTable& table) {
  static FrequencyTable bytewise;
  StringSource source(bytes, 1);
  const ReadOutcome outcome = ReadFrequencyFile(source, bytewise);
  Require(outcome.valid == whole.valid && outcome.message == whole.message);
  if (!outcome.valid) return;
  Require(SameFlags(outcome.flags, whole.flags));
  Require(bytewise.n == table.n && bytewise.k == table.k);
  Require(std::memcmp(bytewise.f.data(), table.f.data(),
                      sizeof(int32_t) * static_cast<size_t>(table.n + 1)) == 0);
}

// frq-compare's sparse record: under the table's limit the same outcome and
// values as the table; under the wide limit the same again for a file the
// table accepts, since only what the table refuses reads differently.
void CheckSparseRecord(std::string_view bytes, const ReadOutcome& whole,
                       const FrequencyTable& table) {
  for (const ReadLimit* limit : {&TableReadLimit, &WideReadLimit}) {
    FrequencyClasses record;
    StringSource source(bytes);
    const ReadOutcome outcome = ReadFrequencyClasses(source, *limit, record);
    if (limit == &TableReadLimit) {
      Require(outcome.valid == whole.valid && outcome.message == whole.message);
    }
    if (!whole.valid) continue;
    Require(outcome.valid && SameFlags(outcome.flags, whole.flags));
    Require(record.n == table.n && record.k == table.k);
    size_t listed = 0;
    for (int32_t c = 1; c <= table.n; ++c) {
      const int32_t count = table.f[static_cast<size_t>(c)];
      if (count == 0) continue;
      Require(listed < record.classes.size() && record.classes[listed].visits == c &&
              record.classes[listed].optima == count);
      ++listed;
    }
    Require(listed == record.classes.size());
  }
}

}  // namespace

void CheckFrequencyFileInput(const uint8_t* data, size_t size) {
  // One table for every input, as in a batch run: entries above n keep what
  // earlier inputs left there, and no result may depend on them.
  static FrequencyTable table;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  StringSource source(bytes);
  const ReadOutcome outcome = ReadFrequencyFile(source, table);
  CheckReadByteByByte(bytes, outcome, table);
  CheckSparseRecord(bytes, outcome, table);
  if (!outcome.valid) return;
  Require(table.n >= 1 && table.n <= MaxRestarts && table.k >= 1);

  RandomState state;
  const TableEstimates fast = RecordInReportOrder(table, state);
  CheckMarks(table, fast);
  if (table.n <= ReferenceLimit) CheckAgainstReference(table, fast);
}

}  // namespace frq::test
