#include "system/output_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "system/run_inputs.h"
#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// The hidden directory of this process in `directory`.
std::string Hidden() { return ".frq-compare-" + std::to_string(::getpid()); }

TEST(OutputDirectory, FilesTakeTheirNamesTogetherAtCommit) {
  ScratchDir dir;
  dir.Write("figs/old.svg", "kept\n");
  dir.Write("figs/a.svg", "old a\n");
  dir.Write("target.txt", "the link's file\n");
  ASSERT_EQ(::symlink("../target.txt", dir.Path("figs/b.svg").c_str()), 0);
  OutputDirectory out;
  ASSERT_FALSE(out.Create(dir.Path("figs")));
  EXPECT_FALSE(out.Made());
  EXPECT_FALSE(out.Write("a.svg", "new a\n"));
  EXPECT_FALSE(out.Write("b.svg", "new b\n"));
  // Until the commit the directory holds what it held, and the run's own
  // hidden directory.
  EXPECT_EQ(SortedNames(dir.Path("figs")),
            (std::vector<std::string>{Hidden(), "a.svg", "b.svg", "old.svg"}));
  EXPECT_EQ(dir.Read("figs/a.svg"), "old a\n");
  ASSERT_FALSE(out.Commit());
  EXPECT_EQ(SortedNames(dir.Path("figs")), (std::vector<std::string>{"a.svg", "b.svg", "old.svg"}));
  EXPECT_EQ(dir.Read("figs/a.svg"), "new a\n");
  EXPECT_EQ(dir.Read("figs/old.svg"), "kept\n");
  // The link itself is replaced, never the file it leads to.
  EXPECT_EQ(dir.Read("figs/b.svg"), "new b\n");
  EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("figs/b.svg")));
  EXPECT_EQ(dir.Read("target.txt"), "the link's file\n");
}

TEST(OutputDirectory, AMissingDirectoryIsMadeAndGoesAgainWhenAbandoned) {
  ScratchDir dir;
  {
    OutputDirectory out;
    ASSERT_FALSE(out.Create(dir.Path("new")));
    EXPECT_TRUE(out.Made());
    EXPECT_FALSE(out.Write("a.svg", "a\n"));
    ASSERT_FALSE(out.Commit());
  }
  EXPECT_EQ(SortedNames(dir.Path("new")), std::vector<std::string>{"a.svg"});
  // Abandoned (here by going): nothing of the run is left.
  dir.Write("old/a.svg", "old\n");
  for (const char* name : {"other", "old"}) {
    OutputDirectory out;
    ASSERT_FALSE(out.Create(dir.Path(name)));
    EXPECT_FALSE(out.Write("a.svg", "new\n"));
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("other")));
  EXPECT_EQ(SortedNames(dir.Path("old")), std::vector<std::string>{"a.svg"});
  EXPECT_EQ(dir.Read("old/a.svg"), "old\n");
}

TEST(OutputDirectory, RefusesWhatItCannotOrMustNotWriteBeforeWriting) {
  ScratchDir dir;
  dir.Write("file.txt", "a file\n");
  dir.Write("figs/sub/x", "");
  dir.Write("figs/in.frq", "10\n1 10\n");
  ASSERT_EQ(::link(dir.Path("figs/in.frq").c_str(), dir.Path("figs/twin.svg").c_str()), 0);
  ASSERT_EQ(::symlink("figs", dir.Path("to.FRQ").c_str()), 0);
  struct Case {
    const char* path;
    int error;
    Refusal refusal;
  };
  const Case cases[] = {
      {"x.frq", 0, Refusal::FrequencyFileName},  {"figs.Frq/", 0, Refusal::FrequencyFileName},
      {"to.FRQ", 0, Refusal::FrequencyFileName},  // a link of such a name
      {"file.txt", ENOTDIR, Refusal::None},      {"gone/figs", ENOENT, Refusal::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputDirectory out;
    const std::optional<Failure> failure = out.Create(dir.Path(c.path));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->attempt, Attempt::CreateOutput);
    EXPECT_EQ(failure->error, c.error);
    EXPECT_EQ(failure->refusal, c.refusal);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("x.frq")));

  InputFiles inputs;
  ASSERT_FALSE(AddInputFile(dir.Path("figs/in.frq"), inputs));
  OutputDirectory out;
  ASSERT_FALSE(out.Create(dir.Path("figs")));
  EXPECT_FALSE(out.Guard("new.svg", inputs));
  const std::optional<Failure> directory = out.Guard("sub", inputs);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->attempt, Attempt::GuardOutput);
  EXPECT_EQ(directory->error, EISDIR);
  EXPECT_EQ(directory->path, dir.Path("figs") + "/sub");
  // Another name of an input: its data would go with it.
  const std::optional<Failure> input = out.Guard("twin.svg", inputs);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->refusal, Refusal::FrequencyFile);
  EXPECT_EQ(input->other, dir.Path("figs/in.frq"));
}

}  // namespace
}  // namespace frq
