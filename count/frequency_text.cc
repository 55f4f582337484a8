#include "count/frequency_text.h"

namespace frq {

std::string FrequencyFileText(const IdentifierTable& table) {
  std::string text = std::to_string(table.restarts()) + "\r\n";
  for (const auto& [multiplicity, optima] : table.Multiplicities()) {
    text += std::to_string(multiplicity) + " " + std::to_string(optima) + "\r\n";
  }
  return text;
}

}  // namespace frq
