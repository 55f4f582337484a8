// The console dialogue: lines ended by CR LF on standard output, each
// written out at once, and the pause that waits for Enter on standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "system/failure.h"

namespace frq {

// Most bytes a pause reads while waiting for a line end.
inline constexpr int64_t LongestPauseLine = 65536;

class Console {
 public:
  explicit Console(int output_fd = 1, int input_fd = 0) : output_(output_fd), input_(input_fd) {}

  // Writes `text` followed by CR LF.
  [[nodiscard]] std::optional<Failure> Line(std::string_view text);
  // Writes `text` followed by the decimal `value` and CR LF.
  [[nodiscard]] std::optional<Failure> Line(std::string_view text, int64_t value);
  // Writes `text` without a line end; it is out as soon as this returns.
  [[nodiscard]] std::optional<Failure> Text(std::string_view text);
  // Reads and discards one line of standard input through its LF; returns at
  // once at the end of input (or when standard input is closed), and after
  // LongestPauseLine bytes without a LF.
  [[nodiscard]] std::optional<Failure> WaitForEnter();
  // Last resort for the failure line: standard output, else standard error.
  void Report(const Failure& failure);

 private:
  [[nodiscard]] std::optional<Failure> Write(std::string_view bytes);

  int output_;
  int input_;
};

}  // namespace frq
