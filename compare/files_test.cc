#include "compare/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace frq {
namespace {

using test::ScratchDir;

// Every name in the directory, sorted.
std::vector<std::string> AllNames(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListFrqEntries, FrqNamesOfEveryKindInByteOrder) {
  ScratchDir dir;
  for (const char* name : {"b.frq", "A.FRQ", "a.frq", ".hidden.frq", "Z.Frq", "_.frq",
                           "\xc3\xa9.frq", "c.txt", "x.frq.bak", "frq"}) {
    dir.Write(name, "");
  }
  std::filesystem::create_directory(dir.Path("sub.frq"));
  std::vector<std::string> names;
  ASSERT_FALSE(ListFrqEntries(dir.path(), names));
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.frq", "A.FRQ", "Z.Frq", "_.frq", "a.frq",
                                             "b.frq", "sub.frq", "\xc3\xa9.frq"}));
}

TEST(ListFrqEntries, MissingDirectoryFails) {
  ScratchDir dir;
  std::vector<std::string> names;
  const std::optional<Failure> failure = ListFrqEntries(dir.Path("gone"), names);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->what, dir.Path("gone"));
  EXPECT_EQ(failure->reason, "No such file or directory");
}

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(JoinPath("d", "x.frq"), "d/x.frq");
  EXPECT_EQ(JoinPath("d/", "x.frq"), "d/x.frq");
  EXPECT_EQ(JoinPath("/", "x.frq"), "/x.frq");
}

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(OutputFile, AppearsWholeOnlyAtCommit) {
  ScratchDir dir;
  const std::string path = dir.Path("out.csv");
  const mode_t mask = ::umask(027);
  {
    OutputFile output;
    ASSERT_FALSE(output.Create(path));
    ASSERT_FALSE(output.Write("a,b\n"));
    ASSERT_FALSE(output.Write("1,2\n"));
    // Only the temporary file exists, beside the output, under a hidden name
    // that does not end in ".frq".
    const std::vector<std::string> names = AllNames(dir);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".out.csv.", 0), 0u) << names[0];
    EXPECT_EQ(dir.Path(names[0]), output.temporary());
    ASSERT_FALSE(output.Commit());
  }
  ::umask(mask);
  EXPECT_EQ(dir.Read("out.csv"), "a,b\n1,2\n");
  EXPECT_EQ(AllNames(dir), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(ModeOf(path), 0640u);  // 0666 less the umask
}

TEST(OutputFile, ReplacedFileKeepsItsMode) {
  ScratchDir dir;
  const std::string path = dir.Path("out.csv");
  dir.Write("out.csv", "old\n");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  OutputFile output;
  ASSERT_FALSE(output.Create(path));
  ASSERT_FALSE(output.Write("new\n"));
  ASSERT_FALSE(output.Commit());
  EXPECT_EQ(dir.Read("out.csv"), "new\n");
  EXPECT_EQ(ModeOf(path), 0604u);
}

TEST(OutputFile, AbandonedOutputLeavesTheOldFile) {
  for (const bool explicitly : {true, false}) {
    SCOPED_TRACE(explicitly ? "Abandon" : "destroyed before Commit");
    ScratchDir dir;
    dir.Write("out.csv", "old\n");
    {
      OutputFile output;
      ASSERT_FALSE(output.Create(dir.Path("out.csv")));
      ASSERT_FALSE(output.Write("new\n"));
      if (explicitly) output.Abandon();
    }
    EXPECT_EQ(dir.Read("out.csv"), "old\n");
    EXPECT_EQ(AllNames(dir), std::vector<std::string>{"out.csv"});
  }
}

TEST(OutputFile, RefusesADirectoryOrAMissingOne) {
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {{"sub", "Is a directory"}, {"gone/out.csv", "No such file or directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("sub"));
    OutputFile output;
    const std::optional<Failure> failure = output.Create(dir.Path(c.path));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->what, dir.Path(c.path));
    EXPECT_EQ(failure->reason, c.reason);
    EXPECT_EQ(AllNames(dir), std::vector<std::string>{"sub"});
  }
}

}  // namespace
}  // namespace frq
