#include "driver/result_table.h"

#include "driver/text.h"
#include "system/printable_name.h"

namespace frq {

std::optional<Failure> ResultTable::CreateTable(const std::string& path) {
  if (auto failure = file_.Open(path)) return failure;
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
  return file_.WriteRecord(line);
}

std::optional<Failure> ResultTable::CloseTable() { return file_.Close(); }

}  // namespace frq
