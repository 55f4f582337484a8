#include "count/optimum_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/frequency_text.h"

namespace frq {
namespace {

// The frequency file of `files`, each fed in pieces of `piece` bytes.
std::string Count(const std::vector<std::string>& files, size_t piece) {
  OptimumLog log;
  for (const std::string& file : files) {
    for (size_t start = 0; start < file.size(); start += piece) {
      log.Feed(std::string_view(file).substr(start, piece));
    }
    log.EndOfFile();
  }
  return FrequencyFileText(log.table());
}

TEST(OptimumLog, TakesTheWholeLineAsTheIdentifier) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    const char* frequencies;
  };
  const Case cases[] = {
      {"nothing", {""}, "0\r\n"},
      {"LF and CR LF end lines alike", {"a\nb\r\na\r\nb\n"}, "4\r\n2 2\r\n"},
      {"the last line needs no line end", {"a\nb\na"}, "3\r\n1 1\r\n2 1\r\n"},
      {"a CR cut from its LF by the end", {"a\r\na\r"}, "2\r\n2 1\r\n"},
      {"blank lines are no restarts", {"\n\r\na\n \t \r\n\t\na\n\n"}, "2\r\n2 1\r\n"},
      {"spaces and tabs in a line count", {"42\n42 \n 42\n4 2\n42\t\n42\n"}, "6\r\n1 4\r\n2 1\r\n"},
      {"a CR inside a line counts", {"a\rb\na\rb\r\nab\n"}, "3\r\n1 1\r\n2 1\r\n"},
      {"any bytes", {std::string("\0\n\0\n\xff\n", 6)}, "3\r\n1 1\r\n2 1\r\n"},
      {"files are one log", {"a\n", "a\nb\n", "", "b"}, "4\r\n2 2\r\n"},
      {"a file's last line ends with it", {"ab", "ab", "a", "b"}, "4\r\n1 2\r\n2 1\r\n"},
  };
  for (const Case& c : cases) {
    // Every way a block can cut the lines, a CR LF too.
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(Count(c.files, piece), c.frequencies);
    }
  }
}

}  // namespace
}  // namespace frq
