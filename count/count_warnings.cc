#include "count/count_warnings.h"

#include <utility>

#include "input/frequency_file.h"
#include "input/frequency_table.h"
#include "system/printable_name.h"

namespace frq {

namespace {

// Most bytes of an identifier shown: enough to recognise a log's line.
constexpr size_t ShownBytes = 60;

// The identifier in double quotes, made printable, cut after ShownBytes.
std::string Quoted(const std::string& identifier) {
  const bool cut = identifier.size() > ShownBytes;
  std::string quoted(1, '"');
  quoted.append(PrintableName(std::string_view(identifier).substr(0, ShownBytes)));
  quoted.append(cut ? "...\"" : "\"");
  return quoted;
}

// " (field N)", or "" for the whole line.
std::string Where(const FieldChoice& choice) {
  if (choice.field == 0) return "";
  return " (field " + std::to_string(choice.field) + ")";
}

// "the first line 17", or, with several files, "the first line 17 of b.log";
// "line 17" alone when it is the only one.
std::string FirstLine(const CountSummary& summary, const SkippedLines& lines) {
  std::string text = lines.count == 1 ? "line " : "the first line ";
  text += std::to_string(lines.first_line);
  if (summary.inputs.size() > 1 && lines.first_file < summary.inputs.size()) {
    const std::string& input = summary.inputs[lines.first_file];
    text += " of " + (input == "-" ? std::string("standard input") : PrintableName(input));
  }
  return text;
}

// "3 lines have WHAT, the first line 17; they were not counted", or
// "1 line has WHAT: line 17; it was not counted".
std::string SkippedText(const CountSummary& summary, const SkippedLines& lines,
                        const std::string& what) {
  if (lines.count == 1) {
    return "1 line has " + what + ": " + FirstLine(summary, lines) + "; it was not counted";
  }
  return std::to_string(lines.count) + " lines have " + what + ", " + FirstLine(summary, lines) +
         "; they were not counted";
}

}  // namespace

CountSummary SummaryOf(const OptimumLog& log, std::vector<std::string> inputs) {
  CountSummary summary;
  summary.choice = log.choice();
  summary.restarts = log.table().restarts();
  summary.distinct = log.table().distinct();
  summary.first_identifier = log.first_identifier();
  summary.short_lines = log.short_lines();
  summary.empty_fields = log.empty_fields();
  summary.inputs = std::move(inputs);
  return summary;
}

std::vector<std::string> CountWarnings(const CountSummary& summary) {
  std::vector<std::string> warnings;
  const std::string field = std::to_string(summary.choice.field);
  if (summary.short_lines.count > 0) {
    warnings.push_back(
        SkippedText(summary, summary.short_lines, "fewer than " + field + " fields"));
  }
  if (summary.empty_fields.count > 0) {
    warnings.push_back(SkippedText(summary, summary.empty_fields, "an empty field " + field));
  }
  const std::string restarts = std::to_string(summary.restarts);
  if (summary.distinct == 1 && summary.restarts > 1) {
    warnings.push_back("all " + restarts + " restarts name one optimum, " +
                       Quoted(summary.first_identifier) + Where(summary.choice) +
                       ": probably a constant word of the log, not the optimum; choose the "
                       "field that names the optimum with --field N");
  }
  // A landscape may hold so many optima that a short run finds none twice
  // (among K equal basins, 20 restarts repeat none with a chance of about
  // exp(-190 / K)), so this is a warning; but an identifier that holds a
  // restart number or a time stamp gives k = n at every n.
  constexpr uint64_t FewestWithoutRepeat = 20;
  if (summary.distinct == summary.restarts && summary.restarts >= FewestWithoutRepeat) {
    warnings.push_back("no optimum is named twice in " + restarts + " restarts, the first " +
                       Quoted(summary.first_identifier) + Where(summary.choice) +
                       ": the identifier probably holds a restart number or a time stamp; "
                       "choose the field that names the optimum alone with --field N");
  }
  const auto table_limit = static_cast<uint64_t>(MaxRestarts);
  const auto wide_limit = static_cast<uint64_t>(WideReadLimit.max_restarts);
  if (summary.restarts == 0) {
    warnings.push_back(
        "no line named an optimum: 0 restarts, and frq-estimate and frq-compare need at least 1");
  } else if (summary.restarts > wide_limit) {
    warnings.push_back(restarts + " restarts, more than the " + std::to_string(wide_limit) +
                       " that frq-compare reads and the " + std::to_string(table_limit) +
                       " that frq-estimate reads");
  } else if (summary.restarts > table_limit) {
    warnings.push_back(restarts + " restarts, more than the " + std::to_string(table_limit) +
                       " that frq-estimate reads (frq-compare reads up to " +
                       std::to_string(wide_limit) + ")");
  }
  return warnings;
}

}  // namespace frq
