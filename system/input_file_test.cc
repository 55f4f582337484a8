#include "system/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "input/frequency_file.h"
#include "testing/scratch_dir.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

// Writes `pieces` at their offsets into a file of `size` bytes whose other
// bytes are holes.
void WriteSparse(const std::string& path, off_t size,
                 std::initializer_list<std::pair<off_t, std::string>> pieces) {
  const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  ASSERT_GE(fd.get(), 0);
  ASSERT_EQ(::ftruncate(fd.get(), size), 0);
  for (const auto& [offset, bytes] : pieces) {
    ASSERT_EQ(::pwrite(fd.get(), bytes.data(), bytes.size(), offset),
              static_cast<ssize_t>(bytes.size()));
  }
}

ReadOutcome ReadFile(const std::string& path, FrequencyTable& table) {
  FileDescriptor file;
  EXPECT_EQ(OpenFrequencyFile(path, file), std::nullopt);
  FileSource source(file.get());
  return ReadFrequencyFile(source, table);
}

// A hole reads as the NUL bytes it stands for (blanks), whatever its size:
// the same outcome as the bytes written out in full, at the cost of the
// data. Holes start and end on block bounds, so the data sits at multiples
// of 1 MiB.
TEST(FileSource, HolesReadAsTheBlanksTheyHold) {
  constexpr off_t MiB = 1 << 20;
  struct Case {
    const char* label;
    std::initializer_list<std::pair<off_t, std::string>> pieces;
    off_t size;
  };
  const Case cases[] = {
      // A hole between two tokens separates them; one inside a data line
      // leaves it whole; holes before, between and after the data change
      // nothing.
      {"hole splits a token", {{0, "1"}, {MiB, "0\r\n1 1\r\n"}}, 2 * MiB},
      {"holes around the data", {{MiB, "10\r\n1 4\r\n"}, {3 * MiB, "2 3\r\n"}}, 5 * MiB},
      {"hole within a line", {{0, "10\r\n1"}, {MiB, " 4\r\n2 3\r\n"}}, 2 * MiB},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    WriteSparse(dir.Path("s.frq"), c.size, c.pieces);
    std::string full(static_cast<size_t>(c.size), '\0');
    for (const auto& [offset, bytes] : c.pieces)
      full.replace(static_cast<size_t>(offset), bytes.size(), bytes);
    auto sparse_table = std::make_unique<FrequencyTable>();
    auto full_table = std::make_unique<FrequencyTable>();
    const ReadOutcome sparse = ReadFile(dir.Path("s.frq"), *sparse_table);
    StringSource source(full);
    const ReadOutcome whole = ReadFrequencyFile(source, *full_table);
    EXPECT_EQ(sparse.valid, whole.valid);
    EXPECT_EQ(sparse.message, whole.message);
    if (sparse.valid && whole.valid) {
      EXPECT_EQ(sparse_table->n, full_table->n);
      EXPECT_EQ(sparse_table->k, full_table->k);
      EXPECT_EQ(sparse_table->f[1], full_table->f[1]);
      EXPECT_EQ(sparse_table->f[2], full_table->f[2]);
    }
  }
  // A terabyte that is all hole reads as blanks alone: no restart count.
  WriteSparse(dir.Path("huge.frq"), off_t{1} << 40, {});
  auto table = std::make_unique<FrequencyTable>();
  const ReadOutcome huge = ReadFile(dir.Path("huge.frq"), *table);
  EXPECT_FALSE(huge.valid);
  EXPECT_EQ(huge.message, TooFewRestartsMessage);
}

}  // namespace
}  // namespace frq
