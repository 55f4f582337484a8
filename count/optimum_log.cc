#include "count/optimum_log.h"

#include <cstring>

namespace frq {

namespace {

bool IsBlank(char byte) { return byte == ' ' || byte == '\t'; }

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Where `byte` first occurs in bytes [from, to) of `text`, or `to`.
size_t Find(std::string_view text, char byte, size_t from, size_t to) {
  const void* found = std::memchr(text.data() + from, byte, to - from);
  return found == nullptr ? to : static_cast<size_t>(static_cast<const char*>(found) - text.data());
}

}  // namespace

OptimumLog::OptimumLog(FieldChoice choice, RandomKey key)
    : choice_(choice), table_(IdentifierHash{key}) {}

void OptimumLog::Feed(std::string_view block) {
  const size_t size = block.size();
  size_t start = 0;
  if (after_cr_ && size > 0) {
    after_cr_ = false;
    if (block[0] == '\n') start = 1;  // the LF of a CR LF that the blocks cut
  }
  // The next LF is looked for once and kept: a log whose lines end in a
  // lone CR is then still read in one pass, each CR found within its line.
  size_t line_feed = Find(block, '\n', start, size);
  while (start < size) {
    if (line_feed < start) line_feed = Find(block, '\n', start, size);
    const size_t end = Find(block, '\r', start, line_feed);
    if (end == size) {
      cut_line_.append(block.substr(start));
      return;
    }
    if (cut_line_.empty()) {
      Line(block.substr(start, end - start));
    } else {
      cut_line_.append(block.substr(start, end - start));
      Line(cut_line_);
      cut_line_.clear();
    }
    start = end + 1;
    if (block[end] == '\r') {
      if (start == size) {
        after_cr_ = true;
      } else if (block[start] == '\n') {
        ++start;
      }
    }
  }
}

void OptimumLog::EndOfFile() {
  if (!cut_line_.empty()) Line(cut_line_);
  cut_line_.clear();
  after_cr_ = false;
  line_number_ = 0;
  ++file_;
}

void OptimumLog::Line(std::string_view line) {
  ++line_number_;
  if (IsBlankLine(line)) return;
  std::string_view identifier = line;
  if (choice_.field > 0) {
    const std::optional<std::string_view> field = Field(line);
    if (!field) return Skip(short_lines_);
    if (IsBlankLine(*field)) return Skip(empty_fields_);
    identifier = *field;
  }
  if (table_.restarts() == 0) first_identifier_ = identifier;
  table_.Add(identifier);
}

void OptimumLog::Skip(SkippedLines& skipped) const {
  if (skipped.count++ == 0) {
    skipped.first_line = line_number_;
    skipped.first_file = file_;
  }
}

std::optional<std::string_view> OptimumLog::Field(std::string_view line) const {
  const size_t size = line.size();
  if (choice_.separator) {
    size_t start = 0;
    for (uint32_t field = 1; field < choice_.field; ++field) {
      const size_t separator = Find(line, *choice_.separator, start, size);
      if (separator == size) return std::nullopt;
      start = separator + 1;
    }
    return line.substr(start, Find(line, *choice_.separator, start, size) - start);
  }
  size_t at = 0;
  for (uint32_t field = 1;; ++field) {
    while (at < size && IsBlank(line[at])) ++at;
    if (at == size) return std::nullopt;
    const size_t start = at;
    while (at < size && !IsBlank(line[at])) ++at;
    if (field == choice_.field) return line.substr(start, at - start);
  }
}

}  // namespace frq
