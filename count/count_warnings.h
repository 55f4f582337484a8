// What frq-count warns of once a log is counted: lines that named no
// optimum, identifiers that look like the wrong part of the line, and
// counts that frq-estimate or frq-compare will not read. Each warning says
// what probably went wrong and what to do; the file is written all the
// same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "count/optimum_log.h"

namespace frq {

// What the warnings are decided on.
struct CountSummary {
  FieldChoice choice;
  uint64_t restarts = 0;
  uint64_t distinct = 0;
  std::string first_identifier;  // the one identifier, when distinct is 1
  SkippedLines short_lines;
  SkippedLines empty_fields;
  // The files in the order they were read ("-": standard input): a line is
  // placed in its file when there are several.
  std::vector<std::string> inputs;
};

CountSummary SummaryOf(const OptimumLog& log, std::vector<std::string> inputs);

// The reasons of the warnings, in order, each a line's text after
// "frq-count: warning: ".
std::vector<std::string> CountWarnings(const CountSummary& summary);

}  // namespace frq
