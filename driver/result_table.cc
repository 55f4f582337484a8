#include "driver/result_table.h"

#include "driver/text.h"

namespace frq {

std::optional<Failure> ResultTable::CreateTable(const std::string& path) {
  path_ = path;
  if (auto failure = OpenTableFile(path, file_)) return failure;
  whole_lines_size_ = 0;
  return WriteLine(std::string(TableHeader));
}

std::optional<Failure> ResultTable::AppendRow(std::string_view name, int32_t n, int32_t k,
                                              const FileEstimates& estimates) {
  return WriteLine(PrintableName(name) + "  ;  " + Decimal(n) + " ; " + Decimal(k) + "  ;  " +
                   Decimal(estimates.P) + "  ;  " + Decimal(estimates.B) + "  ;  " +
                   Decimal(estimates.S));
}

std::optional<Failure> ResultTable::WriteLine(std::string line) {
  line += "\r\n";
  if (const int error = WriteRecord(file_.get(), line)) {
    CutBack(file_.get(), whole_lines_size_);
    return Failure{"cannot write table " + PrintableName(path_), ErrorText(error)};
  }
  whole_lines_size_ += line.size();
  return std::nullopt;
}

std::optional<Failure> ResultTable::CloseTable() {
  const int error = file_.Close();
  if (error != 0) return Failure{"cannot close table " + PrintableName(path_), ErrorText(error)};
  return std::nullopt;
}

}  // namespace frq
