#include "driver/result_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

const std::string Header =
    "FileName; Restarts ;  Different ;  Plug_in;  Bootstrap; Schnabel_ML\r\n";

// Each line is on disk as soon as it is added, whatever its length: the
// file read beside the open table holds exactly the lines so far.
TEST(ResultTable, EveryLineIsOnDiskOnceAdded) {
  test::ScratchDir dir;
  ResultTable table;
  ASSERT_EQ(table.CreateTable(dir.Path("t.txt")), std::nullopt);
  EXPECT_EQ(dir.Read("t.txt"), Header);

  std::string expected = Header;
  struct Row {
    std::string name;
    int32_t n, k;
    FileEstimates estimates;
    std::string line;
  };
  const std::string long_name(70000, 'x');  // longer than any buffer a writer might keep
  const Row rows[] = {
      {"a.frq", 50, 6, {6, 7, 8}, "a.frq  ;  50 ; 6  ;  8  ;  7  ;  6\r\n"},
      // Sentinels: S and B overflowed, then B inconsistent; names as given,
      // control bytes made visible, a semicolon escaped so the row keeps its
      // six columns.
      {"b c;d.frq", 20, 20, {-1, -1, 203}, "b c\\x3Bd.frq  ;  20 ; 20  ;  203  ;  -1  ;  -1\r\n"},
      {"e\r\n.frq", 10, 3, {3, -2, 2}, "e\\r\\n.frq  ;  10 ; 3  ;  2  ;  -2  ;  3\r\n"},
      {long_name,
       30000,
       29999,
       {1073741819, 2147483647, -1},
       long_name + "  ;  30000 ; 29999  ;  -1  ;  2147483647  ;  1073741819\r\n"},
      {"f.frq", 1, 1, {1, 1, 2}, "f.frq  ;  1 ; 1  ;  2  ;  1  ;  1\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name.substr(0, 20));
    ASSERT_EQ(table.AppendRow(row.name, row.n, row.k, row.estimates), std::nullopt);
    expected += row.line;
    EXPECT_EQ(dir.Read("t.txt"), expected);
  }
  EXPECT_EQ(table.CloseTable(), std::nullopt);
  EXPECT_EQ(dir.Read("t.txt"), expected);
}

TEST(ResultTable, SecondTableOnTheSamePathEmptiesNothing) {
  test::ScratchDir dir;
  ResultTable first;
  ASSERT_EQ(first.CreateTable(dir.Path("t.txt")), std::nullopt);
  ASSERT_EQ(first.AppendRow("a.frq", 5, 1, {1, 1, 1}), std::nullopt);
  const std::string held = Header + "a.frq  ;  5 ; 1  ;  1  ;  1  ;  1\r\n";

  ResultTable second;
  const std::optional<Failure> failure = second.CreateTable(dir.Path("t.txt"));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->attempt, Attempt::LockOutput);
  EXPECT_EQ(failure->path, dir.Path("t.txt"));
  EXPECT_EQ(failure->error, EAGAIN);
  EXPECT_EQ(dir.Read("t.txt"), held);

  // Once the first is closed, a new table replaces the old one.
  ASSERT_EQ(first.CloseTable(), std::nullopt);
  ResultTable third;
  ASSERT_EQ(third.CreateTable(dir.Path("t.txt")), std::nullopt);
  EXPECT_EQ(dir.Read("t.txt"), Header);
}

TEST(ResultTable, ExistingFrequencyFileIsRefusedUntouched) {
  test::ScratchDir dir;
  dir.Write("data.frq", "3\r\n1 1\r\n2 1\r\n");
  ResultTable table;
  const std::optional<Failure> failure = table.CreateTable(dir.Path("data.frq"));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->attempt, Attempt::GuardOutput);
  EXPECT_EQ(failure->refusal, Refusal::FrequencyFile);
  EXPECT_EQ(failure->path, dir.Path("data.frq"));
  EXPECT_EQ(dir.Read("data.frq"), "3\r\n1 1\r\n2 1\r\n");

  // One that does not exist yet is created like any other table.
  ASSERT_EQ(table.CreateTable(dir.Path("new.frq")), std::nullopt);
  EXPECT_EQ(dir.Read("new.frq"), Header);
}

}  // namespace
}  // namespace frq
