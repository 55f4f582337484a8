#include "system/guarded_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

using test::ScratchDir;
using test::SortedNames;

mode_t ModeOf(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(ReplacingOutput, AppearsWholeOnlyAtCommit) {
  ScratchDir dir;
  const std::string path = dir.Path("out.csv");
  const mode_t mask = ::umask(027);
  {
    ReplacingOutput output;
    ASSERT_FALSE(output.Create(path));
    ASSERT_FALSE(output.Write("a,b\n"));
    ASSERT_FALSE(output.Write("1,2\n"));
    // Only the temporary file exists, beside the output, under a hidden name
    // that does not end in ".frq".
    const std::vector<std::string> names = SortedNames(dir.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".out.csv.", 0), 0u) << names[0];
    EXPECT_EQ(dir.Path(names[0]), output.temporary());
    ASSERT_FALSE(output.Commit());
  }
  ::umask(mask);
  EXPECT_EQ(dir.Read("out.csv"), "a,b\n1,2\n");
  EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(ModeOf(path), 0640u);  // 0666 less the umask
}

TEST(ReplacingOutput, ReplacedFileKeepsItsMode) {
  ScratchDir dir;
  const std::string path = dir.Path("out.csv");
  dir.Write("out.csv", "old\n");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  ReplacingOutput output;
  ASSERT_FALSE(output.Create(path));
  ASSERT_FALSE(output.Write("new\n"));
  ASSERT_FALSE(output.Commit());
  EXPECT_EQ(dir.Read("out.csv"), "new\n");
  EXPECT_EQ(ModeOf(path), 0604u);
}

TEST(ReplacingOutput, AbandonedOutputLeavesTheOldFile) {
  for (const bool explicitly : {true, false}) {
    SCOPED_TRACE(explicitly ? "Abandon" : "destroyed before Commit");
    ScratchDir dir;
    dir.Write("out.csv", "old\n");
    {
      ReplacingOutput output;
      ASSERT_FALSE(output.Create(dir.Path("out.csv")));
      ASSERT_FALSE(output.Write("new\n"));
      if (explicitly) output.Abandon();
    }
    EXPECT_EQ(dir.Read("out.csv"), "old\n");
    EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"out.csv"});
  }
}

TEST(ReplacingOutput, RefusesADirectoryOrAMissingOne) {
  struct Case {
    const char* path;
    int error;
  };
  const Case cases[] = {{"sub", EISDIR}, {"gone/out.csv", ENOENT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("sub"));
    ReplacingOutput output;
    const std::optional<Failure> failure = output.Create(dir.Path(c.path));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->attempt, Attempt::CreateOutput);
    EXPECT_EQ(failure->path, dir.Path(c.path));
    EXPECT_EQ(failure->error, c.error);
    EXPECT_EQ(SortedNames(dir.path()), std::vector<std::string>{"sub"});
  }
}

}  // namespace
}  // namespace frq
