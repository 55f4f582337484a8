// A log of restarts, one line each naming the optimum the restart reached,
// taken in blocks of any size and counted into an IdentifierTable. Lines
// end at LF, CR LF or a lone CR, as in frequency files. The identifier is
// the whole line without its line end, or one field of it; a line empty or
// of spaces and tabs alone is no restart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "count/identifier_table.h"
#include "system/random_key.h"

namespace frq {

// Which part of a line is its identifier.
struct FieldChoice {
  // 0: the whole line, spaces and tabs included; N: its N-th field.
  uint32_t field = 0;
  // None: fields are the runs of bytes between runs of spaces and tabs,
  // blanks at the start and end of a line starting no field, as awk splits
  // them. A byte: every one of them separates, as cut -d does, so fields
  // may be empty and keep their blanks.
  std::optional<char> separator;
};

// Lines that named no optimum though they were not blank: how many, and
// where the first was (its line number in its file, from 1, and the file's
// place among the files fed, from 0).
struct SkippedLines {
  uint64_t count = 0;
  uint64_t first_line = 0;
  uint64_t first_file = 0;
};

class OptimumLog {
 public:
  // `key` keys the identifiers' hash (IdentifierHash).
  explicit OptimumLog(FieldChoice choice = {}, RandomKey key = {});

  // Counts the lines of `block`; a line it cuts off waits for the next.
  void Feed(std::string_view block);
  // The end of one file: its last line ends here, with a line end or not,
  // and the next block begins a new file at its line 1.
  void EndOfFile();

  const FieldChoice& choice() const { return choice_; }
  const IdentifierTable& table() const { return table_; }
  // The first identifier counted, empty when none was.
  const std::string& first_identifier() const { return first_identifier_; }
  // Lines with fewer fields than the field chosen.
  const SkippedLines& short_lines() const { return short_lines_; }
  // Lines whose chosen field is there but empty or of blanks alone.
  const SkippedLines& empty_fields() const { return empty_fields_; }

 private:
  void Line(std::string_view line);
  void Skip(SkippedLines& skipped) const;
  // The chosen field of a line that is not blank; none when it has fewer.
  std::optional<std::string_view> Field(std::string_view line) const;

  FieldChoice choice_;
  IdentifierTable table_;
  std::string first_identifier_;
  std::string cut_line_;      // the start of a line that a block cut
  bool after_cr_ = false;     // the last block ended with a line's CR
  uint64_t line_number_ = 0;  // of the line being ended, in its file
  uint64_t file_ = 0;         // the file being fed, from 0
  SkippedLines short_lines_;
  SkippedLines empty_fields_;
};

}  // namespace frq
