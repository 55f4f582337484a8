#include "driver/console.h"

#include <cerrno>
#include <string>

#include "driver/failure_line.h"
#include "driver/text.h"
#include "system/descriptors.h"

namespace frq {

std::optional<Failure> Console::Write(std::string_view bytes) {
  if (const int error = WriteAll(output_, bytes)) {
    return Failure{Attempt::WriteStandardOutput, {}, error};
  }
  return std::nullopt;
}

std::optional<Failure> Console::Line(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return Write(line);
}

std::optional<Failure> Console::Line(std::string_view text, int64_t value) {
  std::string line(text);
  line += Decimal(value);
  line += "\r\n";
  return Write(line);
}

std::optional<Failure> Console::Text(std::string_view text) { return Write(text); }

std::optional<Failure> Console::WaitForEnter() {
  // One byte at a time, so that nothing beyond this line is consumed: each
  // pause takes exactly one line of a redirected input. An input that
  // brings no line end within a bounded amount (such as /dev/zero) ends the
  // pause as the end of input does.
  for (int64_t taken = 0; taken < LongestPauseLine; ++taken) {
    char ch;
    const long count = ReadSome(input_, &ch, 1);
    if (count == 1) {
      if (ch == '\n') return std::nullopt;
      continue;
    }
    if (count == 0) return std::nullopt;
    if (errno == EBADF) return std::nullopt;  // no standard input at all
    return Failure{Attempt::ReadStandardInput, {}, errno};
  }
  return std::nullopt;
}

void Console::Report(const Failure& failure) {
  const std::string line = FailureLine(failure) + "\r\n";
  if (WriteAll(output_, line) != 0) (void)WriteAll(2, line);
}

}  // namespace frq
