// A log of restarts, one line each naming the optimum the restart reached,
// taken in blocks of any size and counted into an IdentifierTable. The
// identifier is the line without its line end (LF, or CR LF; a CR that the
// end of the file cuts from its LF goes too), spaces and tabs included;
// a line empty or of spaces and tabs alone is no restart.
#pragma once

#include <string>
#include <string_view>

#include "count/identifier_table.h"

namespace frq {

class OptimumLog {
 public:
  // Counts the lines of `block`; a line it cuts off waits for the next.
  void Feed(std::string_view block);
  // The end of one file: its last line ends here, LF or not, and the next
  // block begins a new line.
  void EndOfFile();

  const IdentifierTable& table() const { return table_; }

 private:
  void Line(std::string_view line);

  IdentifierTable table_;
  std::string cut_line_;  // the start of a line that a block cut
};

}  // namespace frq
