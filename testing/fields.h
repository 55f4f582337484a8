// The fields of the programs' output lines, for tests and the benchmark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace frq::test {

// One record of frq-compare's CSV (RFC 4180): fields split at commas
// outside double quotes, quoted fields unquoted, the line end dropped.
std::vector<std::string> CsvFields(std::string_view line);

// One row of frq-estimate's table: the pieces between semicolons, each
// stripped of the spaces around it, the line end dropped.
std::vector<std::string> TableFields(std::string_view line);

// The lines of `text`, each without its LF.
std::vector<std::string> Lines(std::string_view text);

}  // namespace frq::test
