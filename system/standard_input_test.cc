#include "system/standard_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "system/descriptors.h"
#include "testing/captured_pipes.h"
#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// Descriptor 0 on `path` (read only) while this lives.
class StandardInputOn {
 public:
  explicit StandardInputOn(const std::string& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(::dup2(file.get(), 0), 0);
  }
};

TEST(OutputIsStandardInputFile, NamesTheFileOnDescriptor0HoweverSpelt) {
  ScratchDir dir;
  dir.Write("search.log", "x\n");
  dir.Write("other.log", "y\n");
  ASSERT_EQ(::symlink("search.log", dir.Path("link.log").c_str()), 0);
  ASSERT_EQ(::link(dir.Path("search.log").c_str(), dir.Path("hard.log").c_str()), 0);
  CapturedStandardStreams streams("x\n");
  {
    SCOPED_TRACE("a pipe on standard input");
    EXPECT_FALSE(OutputIsStandardInputFile(dir.Path("search.log")));
    EXPECT_FALSE(OutputIsStandardInputFile("/dev/stdin"));
  }
  {
    SCOPED_TRACE("search.log on standard input");
    const StandardInputOn input(dir.Path("search.log"));
    struct Case {
      std::string path;
      bool is;
    };
    const Case cases[] = {
        {dir.Path("search.log"), true},
        {dir.path() + "/./../" + dir.path().substr(dir.path().rfind('/') + 1) + "/search.log",
         true},
        {dir.Path("link.log"), true},
        {dir.Path("hard.log"), true},
        {"/dev/stdin", true},
        {"/dev/fd/0", true},
        {"/proc/self/fd/0", true},
        {dir.Path("other.log"), false},
        {dir.Path("new.frq"), false},
        {dir.Path("missing/new.frq"), false},
        {dir.path(), false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(OutputIsStandardInputFile(c.path), c.is);
    }
  }
  {
    SCOPED_TRACE("a device on standard input");
    const StandardInputOn input("/dev/null");
    EXPECT_FALSE(OutputIsStandardInputFile("/dev/null"));
    EXPECT_FALSE(OutputIsStandardInputFile("/dev/stdin"));
  }
  streams.Release();
}

}  // namespace
}  // namespace frq
