#include "count/optimum_log.h"

#include <cstring>

namespace frq {

void OptimumLog::Feed(std::string_view block) {
  while (!block.empty()) {
    const void* line_feed = std::memchr(block.data(), '\n', block.size());
    if (line_feed == nullptr) {
      cut_line_.append(block);
      return;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(line_feed) - block.data());
    if (cut_line_.empty()) {
      Line(block.substr(0, length));
    } else {
      cut_line_.append(block.substr(0, length));
      Line(cut_line_);
      cut_line_.clear();
    }
    block.remove_prefix(length + 1);
  }
}

void OptimumLog::EndOfFile() {
  Line(cut_line_);
  cut_line_.clear();
}

void OptimumLog::Line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.find_first_not_of(" \t") == std::string_view::npos) return;
  table_.Add(line);
}

}  // namespace frq
