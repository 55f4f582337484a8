#include "system/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

using test::ScratchDir;

TEST(HasFrqSuffix, EndsInFrqInAnyLetterCase) {
  struct Case {
    const char* name;
    bool frq;
  };
  const Case cases[] = {
      {"a.frq", true},  {"A.FRQ", true},     {"b.FrQ", true}, {".frq", true},
      {".x.frq", true}, {"dir/x.frq", true}, {"frq", false},  {"a.frq.bak", false},
      {"a_frq", false}, {"a.frqx", false},   {"a.fr", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasFrqSuffix(c.name), c.frq) << c.name;
  }
}

// The lister in the order the system gives, sorted here as frq-compare sorts.
std::vector<std::string> ListedNames(const std::string& directory) {
  FrqListing listing;
  EXPECT_EQ(listing.Open(directory), std::nullopt);
  std::vector<std::string> names;
  for (;;) {
    std::optional<std::string> name;
    EXPECT_EQ(listing.Next(name), std::nullopt);
    if (!name) break;
    names.push_back(*name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FrqListing, FrqNamesOfEveryKind) {
  ScratchDir dir;
  for (const char* name : {"b.frq", "A.FRQ", "a.frq", ".hidden.frq", "Z.Frq", "_.frq",
                           "\xc3\xa9.frq", "c.txt", "x.frq.bak", "frq"}) {
    dir.Write(name, "");
  }
  std::filesystem::create_directory(dir.Path("sub.frq"));
  EXPECT_EQ(ListedNames(dir.path()),
            (std::vector<std::string>{".hidden.frq", "A.FRQ", "Z.Frq", "_.frq", "a.frq", "b.frq",
                                      "sub.frq", "\xc3\xa9.frq"}));
}

TEST(FrqListing, MissingOrRemovedDirectoryFails) {
  ScratchDir dir;
  FrqListing missing;
  const std::optional<Failure> failure = missing.Open(dir.Path("gone"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->attempt, Attempt::ListDirectory);
  EXPECT_EQ(failure->path, dir.Path("gone"));
  EXPECT_EQ(failure->error, ENOENT);

  // A directory removed while it is listed cannot vouch for its listing.
  std::filesystem::create_directory(dir.Path("doomed"));
  FrqListing removed;
  ASSERT_EQ(removed.Open(dir.Path("doomed")), std::nullopt);
  std::filesystem::remove(dir.Path("doomed"));
  std::optional<std::string> name;
  const std::optional<Failure> end = removed.Next(name);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->error, ENOENT);
  EXPECT_FALSE(name);
}

}  // namespace
}  // namespace frq
