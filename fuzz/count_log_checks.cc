#include "fuzz/count_log_checks.h"

#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "count/count_warnings.h"
#include "count/frequency_text.h"
#include "count/optimum_log.h"
#include "input/frequency_classes.h"
#include "input/frequency_file.h"

namespace frq::test {

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr size_t HeaderBytes = 4;

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

bool Blank(const std::string& text) {
  for (const char byte : text) {
    if (!IsBlank(byte)) return false;
  }
  return true;
}

// The count as the rules state it, one byte at a time.
struct Reference {
  std::map<std::string, uint64_t> counts;
  uint64_t restarts = 0;
  std::string first_identifier;
  SkippedLines short_lines, empty_fields;
};

void Skip(SkippedLines& skipped, uint64_t line, uint64_t file) {
  if (skipped.count++ == 0) {
    skipped.first_line = line;
    skipped.first_file = file;
  }
}

// Fields at runs of blanks, or at every separator.
std::vector<std::string> Fields(const std::string& line, const FieldChoice& choice) {
  std::vector<std::string> fields;
  if (choice.separator) {
    fields.emplace_back();
    for (const char byte : line) {
      if (byte == *choice.separator) {
        fields.emplace_back();
      } else {
        fields.back() += byte;
      }
    }
    return fields;
  }
  bool in_field = false;
  for (const char byte : line) {
    if (IsBlank(byte)) {
      in_field = false;
    } else {
      if (!in_field) fields.emplace_back();
      fields.back() += byte;
      in_field = true;
    }
  }
  return fields;
}

void ReferenceLine(const std::string& line, uint64_t number, uint64_t file,
                   const FieldChoice& choice, Reference& reference) {
  if (Blank(line)) return;
  std::string identifier = line;
  if (choice.field > 0) {
    const std::vector<std::string> fields = Fields(line, choice);
    if (fields.size() < choice.field) return Skip(reference.short_lines, number, file);
    identifier = fields[choice.field - 1];
    if (Blank(identifier)) return Skip(reference.empty_fields, number, file);
  }
  if (reference.restarts++ == 0) reference.first_identifier = identifier;
  ++reference.counts[identifier];
}

Reference CountByHand(const std::vector<std::string_view>& files, const FieldChoice& choice) {
  Reference reference;
  for (uint64_t file = 0; file < files.size(); ++file) {
    const std::string_view bytes = files[file];
    std::string line;
    uint64_t number = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' || bytes[i] == '\r') {
        ReferenceLine(line, ++number, file, choice, reference);
        line.clear();
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      } else {
        line += bytes[i];
      }
    }
    if (!line.empty()) ReferenceLine(line, ++number, file, choice, reference);
  }
  return reference;
}

bool SameSkipped(const SkippedLines& a, const SkippedLines& b) {
  if (a.count != b.count) return false;
  return a.count == 0 || (a.first_line == b.first_line && a.first_file == b.first_file);
}

}  // namespace

void CheckCountLogInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes) return;
  FieldChoice choice;
  choice.field = data[0] % 6;
  if (data[1] >= 128) {
    const char separator = static_cast<char>(data[1] - 128);
    if (separator != '\n' && separator != '\r') choice.separator = separator;
  }
  const size_t block = size_t{data[2]} + 1;
  const std::string_view log(reinterpret_cast<const char*>(data) + HeaderBytes, size - HeaderBytes);
  std::vector<std::string_view> files = {log};
  if (data[3] != 0) {
    const size_t cut = log.size() * data[3] / 256;
    files = {log.substr(0, cut), log.substr(cut)};
  }

  // The key varies with the input, and the input alone.
  OptimumLog counted(choice, RandomKey{size, data[0] * uint64_t{0x9E3779B97F4A7C15}});
  for (const std::string_view file : files) {
    for (size_t start = 0; start < file.size(); start += block) {
      counted.Feed(file.substr(start, block));
    }
    counted.EndOfFile();
  }
  const Reference reference = CountByHand(files, choice);
  const IdentifierTable& table = counted.table();
  Require(table.restarts() == reference.restarts);
  Require(table.distinct() == reference.counts.size());
  Require(counted.first_identifier() == reference.first_identifier);
  Require(SameSkipped(counted.short_lines(), reference.short_lines));
  Require(SameSkipped(counted.empty_fields(), reference.empty_fields));
  std::map<uint64_t, uint64_t> classes;
  for (const auto& [identifier, count] : reference.counts) ++classes[count];
  const auto multiplicities = table.Multiplicities();
  Require(multiplicities ==
          std::vector<std::pair<uint64_t, uint64_t>>(classes.begin(), classes.end()));

  // The restarts add up.
  uint64_t restarts = 0, distinct = 0;
  for (const auto& [visits, optima] : multiplicities) {
    restarts += visits * optima;
    distinct += optima;
  }
  Require(restarts == table.restarts() && distinct == table.distinct());

  // The file reads back in frq-compare as what was counted.
  const std::string text = FrequencyFileText(table);
  FrequencyClasses record;
  StringSource source(text);
  const ReadOutcome outcome = ReadFrequencyClasses(source, WideReadLimit, record);
  Require(outcome.valid == (restarts >= 1));
  if (outcome.valid) {
    Require(static_cast<uint64_t>(record.n) == restarts);
    Require(static_cast<uint64_t>(record.k) == distinct);
    Require(record.classes.size() == multiplicities.size());
    for (size_t i = 0; i < record.classes.size(); ++i) {
      Require(static_cast<uint64_t>(record.classes[i].visits) == multiplicities[i].first);
      Require(static_cast<uint64_t>(record.classes[i].optima) == multiplicities[i].second);
    }
  }

  std::vector<std::string> names;
  for (size_t i = 0; i < files.size(); ++i) names.push_back(i == 0 ? "-" : "b\nlog");
  for (const std::string& warning : CountWarnings(SummaryOf(counted, names))) {
    Require(!warning.empty() && warning.find_first_of("\r\n") == std::string::npos);
  }
}

}  // namespace frq::test
