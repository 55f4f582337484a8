#include "driver/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>

#include "testing/captured_pipes.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

TEST(Console, WritesLinesEndedByCrLf) {
  test::CapturedPipes pipes;
  Console console(pipes.output_fd(), pipes.input_fd());
  EXPECT_EQ(console.Line("k:"), std::nullopt);
  EXPECT_EQ(console.Line("estimate:", -2), std::nullopt);
  EXPECT_EQ(console.Text("Bootstrapping..."), std::nullopt);
  EXPECT_EQ(console.Line(" done"), std::nullopt);
  EXPECT_EQ(pipes.Output(), "k:\r\nestimate:-2\r\nBootstrapping... done\r\n");
}

TEST(Console, PauseTakesOneLineAndReturnsAtTheEnd) {
  struct Case {
    const char* input;
    int pauses;
    const char* unread;
  };
  const Case cases[] = {
      {"first\r\nsecond\n", 1, "second\n"},
      {"\n\n\n", 2, "\n"},
      {"", 3, ""},             // the end of input: every pause returns
      {"no line end", 2, ""},  // the rest is one line that the end closes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    test::CapturedPipes pipes(c.input);
    Console console(pipes.output_fd(), pipes.input_fd());
    for (int i = 0; i < c.pauses; ++i) EXPECT_EQ(console.WaitForEnter(), std::nullopt);
    EXPECT_EQ(pipes.UnreadInput(), c.unread);
    EXPECT_EQ(pipes.Output(), "");
  }
}

TEST(Console, ReportsFailedWritesAndReads) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody reads: a write fails (SIGPIPE is ignored below)
  const int directory = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  Console console(ends[1], directory);
  const std::optional<Failure> write = console.Line("x");
  const std::optional<Failure> read = console.WaitForEnter();
  std::signal(SIGPIPE, previous);
  ASSERT_TRUE(write.has_value());
  EXPECT_EQ(write->attempt, Attempt::WriteStandardOutput);
  EXPECT_EQ(write->error, EPIPE);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->attempt, Attempt::ReadStandardInput);
  EXPECT_EQ(read->error, EISDIR);
  ::close(ends[1]);
  ::close(directory);

  // No standard input at all reads as its end.
  Console without_input(1, -1);
  EXPECT_EQ(without_input.WaitForEnter(), std::nullopt);
}

}  // namespace
}  // namespace frq
