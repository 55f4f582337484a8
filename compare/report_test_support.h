// For the report's tests: an entry as frq-compare's run makes it, and a
// count of the pieces of a page.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "compare/comparison.h"
#include "compare/report.h"
#include "estimators/sampling_curve.h"
#include "input/frequency_classes.h"
#include "input/frequency_table.h"

namespace frq::test {

// The entry of a record as frq-compare's run makes it: its row, its curve
// to the end its plots reach and its overview curve.
inline ReportEntry EntryOf(const std::string& file, const FrequencyClasses& record) {
  const SamplingCurve curve(record);
  const auto scratch = std::make_unique<FrequencyTable>();
  return MakeReportEntry(file, CompareEstimates(record, {}, *scratch, curve), curve);
}

// How often `piece` occurs in `text`, overlaps counted.
inline size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace frq::test
