#include "system/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace frq {
namespace {

// In a child process, so that closing the standard descriptors touches
// nothing of the test run. Returns the child's exit status: 0 when every
// check held, otherwise the number of the first that failed.
int InChild(int (*checks)()) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(checks());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(ReserveStandardDescriptors, TakesClosedDescriptorsEvenWithoutANullDevice) {
  const auto checks = [] {
    ::signal(SIGPIPE, SIG_IGN);
    ::close(0);
    ::close(1);
    ::close(2);
    if (!ReserveStandardDescriptors("/nonexistent/null")) return 1;
    char ch;
    if (::read(0, &ch, 1) != 0) return 2;                      // standard input reads as its end
    if (::write(1, "x", 1) != -1 || errno != EPIPE) return 3;  // output fails
    if (::write(2, "x", 1) != -1 || errno != EPIPE) return 4;
    const int next = ::open("/dev/null", O_WRONLY);  // a file opened later ...
    if (next <= 2) return 5;                         // ... takes none of them
    return 0;
  };
  EXPECT_EQ(InChild(+checks), 0);
}

TEST(ReadSome, WaitsOnADescriptorLeftNonBlocking) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  std::thread writer([&ends] {
    // Late enough that the read finds the pipe empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(ends[1], "y", 1), 1);
  });
  char ch = 0;
  EXPECT_EQ(ReadSome(ends[0], &ch, 1), 1);
  EXPECT_EQ(ch, 'y');
  writer.join();
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace frq
