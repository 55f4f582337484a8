// The result table: a header line and one semicolon-separated row per valid
// file, every line ended by CR LF. Each line reaches the file with one write
// as soon as it is added, so the table on disk always holds the header and
// the rows of every file finished so far, and never part of a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "estimators/estimate.h"
#include "system/failure.h"
#include "system/guarded_output.h"

namespace frq {

inline constexpr std::string_view TableHeader =
    "FileName; Restarts ;  Different ;  Plug_in;  Bootstrap; Schnabel_ML";

// The three estimates of one file: S the census, B the bootstrap, P the
// plug-in. -1 marks an overflow (or a bootstrap not run), -2 a bootstrap
// that found the file's counts inconsistent.
struct FileEstimates {
  Estimate S = -1;
  Estimate B = -1;
  Estimate P = -1;
};

class ResultTable {
 public:
  // Creates the table at `path`, or empties it once it is held locked for
  // writing, and writes the header line. An existing frequency file is
  // refused and left untouched.
  [[nodiscard]] std::optional<Failure> CreateTable(const std::string& path);
  // Writes the row "name  ;  n ; k  ;  P  ;  B  ;  S", the name made
  // printable and its semicolons written as \x3B.
  [[nodiscard]] std::optional<Failure> AppendRow(std::string_view name, int32_t n, int32_t k,
                                                 const FileEstimates& estimates);
  // Closes the file, its rows on the disk.
  [[nodiscard]] std::optional<Failure> CloseTable();

 private:
  [[nodiscard]] std::optional<Failure> WriteLine(std::string line);

  InPlaceOutput file_;
};

}  // namespace frq
