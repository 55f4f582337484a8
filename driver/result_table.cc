#include "driver/result_table.h"

#include "driver/text.h"
#include "system/printable_name.h"

namespace frq {

namespace {

// The name as the table shows it: printable, and with its semicolons
// escaped too, so that no name can give its row another column.
std::string TableName(std::string_view name) {
  std::string shown;
  for (const char ch : PrintableName(name)) {
    if (ch == ';') {
      shown += "\\x3B";
    } else {
      shown += ch;
    }
  }
  return shown;
}

}  // namespace

std::optional<Failure> ResultTable::CreateTable(const std::string& path) {
  // The frequency files of the working directory are the ones the table
  // must not be.
  return file_.Open(path, ".", std::string(TableHeader) + "\r\n");
}

std::optional<Failure> ResultTable::AppendRow(std::string_view name, int32_t n, int32_t k,
                                              const FileEstimates& estimates) {
  return WriteLine(TableName(name) + "  ;  " + Decimal(n) + " ; " + Decimal(k) + "  ;  " +
                   Decimal(estimates.P) + "  ;  " + Decimal(estimates.B) + "  ;  " +
                   Decimal(estimates.S));
}

std::optional<Failure> ResultTable::WriteLine(std::string line) {
  line += "\r\n";
  return file_.WriteRecord(line);
}

std::optional<Failure> ResultTable::CloseTable() { return file_.Close(); }

}  // namespace frq
