#include "count/optimum_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/frequency_text.h"

namespace frq {
namespace {

// `files` fed to `log`, each in pieces of `piece` bytes.
void Feed(OptimumLog& log, const std::vector<std::string>& files, size_t piece) {
  for (const std::string& file : files) {
    for (size_t start = 0; start < file.size(); start += piece) {
      log.Feed(std::string_view(file).substr(start, piece));
    }
    log.EndOfFile();
  }
}

// Every way a block can cut the lines, a CR LF too.
constexpr size_t Pieces[] = {1, 2, 3, size_t{1} << 20};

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
      {"a lone CR ends a line", {"a\rb\ra\rb\rab"}, "5\r\n1 1\r\n2 2\r\n"},
      {"CR CR LF is an empty line, then a line end", {"a\r\r\na\r\n\rb"}, "3\r\n1 1\r\n2 1\r\n"},
      {"LF CR is two line ends", {"a\n\ra\n\r"}, "2\r\n2 1\r\n"},
      {"blank lines are no restarts", {"\n\r\na\n \t \r\n\t\na\n\n\r\r"}, "2\r\n2 1\r\n"},
      {"spaces and tabs in a line count", {"42\n42 \n 42\n4 2\n42\t\n42\n"}, "6\r\n1 4\r\n2 1\r\n"},
      {"any bytes", {std::string("\0\n\0\n\xff\n", 6)}, "3\r\n1 1\r\n2 1\r\n"},
      {"files are one log", {"a\n", "a\nb\n", "", "b"}, "4\r\n2 2\r\n"},
      {"a file's last line ends with it", {"ab", "ab", "a", "b"}, "4\r\n1 2\r\n2 1\r\n"},
      {"a CR ending a file is no CR LF with the next", {"a\r", "\na"}, "2\r\n2 1\r\n"},
  };
  for (const Case& c : cases) {
    for (const size_t piece : Pieces) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      OptimumLog log;
      Feed(log, c.files, piece);
      EXPECT_EQ(FrequencyFileText(log.table()), c.frequencies);
    }
  }
}

// The identifier of one line under a choice of field: "-" for a line too
// short, "!" for a field empty or blank, "." for a blank line.
TEST(OptimumLog, TakesTheChosenField) {
  const FieldChoice second{2, std::nullopt}, third{3, std::nullopt}, comma_second{2, ','},
      tab_third{3, '\t'}, space_second{2, ' '};
  struct Case {
    FieldChoice choice;
    std::string line;
    const char* identifier;
  };
  const Case cases[] = {
      // Runs of spaces and tabs, as awk splits: leading blanks start no field.
      {second, "restart 17 optimum 3f9a", "17"},
      {second, "  \t restart\t \t17   ", "17"},
      {third, "a b", "-"},
      {third, "a b  \t", "-"},
      {second, "  \t ", "."},
      {second, "", "."},
      {third, "a b c,d", "c,d"},
      // A separator byte: every one separates, blanks are kept.
      {comma_second, "17,3f9a,0.82", "3f9a"},
      {comma_second, "17, 3f9a ,0.82", " 3f9a "},
      {comma_second, "17,,0.82", "!"},
      {comma_second, "17, \t,0.82", "!"},
      {comma_second, "17,", "!"},
      {comma_second, "17", "-"},
      {comma_second, ",x", "x"},
      {comma_second, "a b,c d", "c d"},
      {tab_third, "a\t\tc\td", "c"},
      {tab_third, "a b\tc d\te f", "e f"},
      {space_second, " x y", "x"},
      {space_second, "a  b", "!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.choice.field) + " of [" + c.line + "]");
    OptimumLog log(c.choice);
    log.Feed(c.line);
    log.EndOfFile();
    std::string identifier = ".";
    if (log.short_lines().count == 1) identifier = "-";
    if (log.empty_fields().count == 1) identifier = "!";
    if (log.table().restarts() == 1) identifier = log.first_identifier();
    EXPECT_EQ(identifier, c.identifier);
    EXPECT_LE(log.table().restarts() + log.short_lines().count + log.empty_fields().count, 1u);
  }
}

// The lines that named no optimum are counted, and the first of each kind
// placed by its line number in its file, however the blocks cut the lines.
TEST(OptimumLog, PlacesTheFirstLineThatNamedNoOptimum) {
  const std::vector<std::string> files = {
      "r 1 a\r\n\r\nr 2 b\rr 3\n",  // line 4 is short
      "r 4 a\n",
      "\n\nr 5 \n r 6\r\nr 7 b\n\rr\n",  // lines 3, 4 and 7 of this file short
  };
  for (const size_t piece : Pieces) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    OptimumLog log(FieldChoice{3, std::nullopt});
    Feed(log, files, piece);
    EXPECT_EQ(FrequencyFileText(log.table()), "4\r\n2 2\r\n");
    EXPECT_EQ(log.first_identifier(), "a");
    EXPECT_EQ(log.short_lines().count, 4u);
    EXPECT_EQ(log.short_lines().first_line, 4u);
    EXPECT_EQ(log.short_lines().first_file, 0u);
    EXPECT_EQ(log.empty_fields().count, 0u);
  }
  for (const size_t piece : Pieces) {
    SCOPED_TRACE("separator, pieces of " + std::to_string(piece));
    OptimumLog log(FieldChoice{2, ';'});
    Feed(log, {"x;a\n", "\r\nx;\rx; ;y\rx\rx;b\n"}, piece);
    EXPECT_EQ(log.table().restarts(), 2u);
    EXPECT_EQ(log.short_lines().count, 1u);
    EXPECT_EQ(log.short_lines().first_line, 4u);
    EXPECT_EQ(log.short_lines().first_file, 1u);
    EXPECT_EQ(log.empty_fields().count, 2u);
    EXPECT_EQ(log.empty_fields().first_line, 2u);
    EXPECT_EQ(log.empty_fields().first_file, 1u);
  }
}

}  // namespace
}  // namespace frq
