// A console on pipes: a given standard input, and everything written to
// standard output kept for the test to read.
#pragma once

#include <memory>
#include <string>

#include "driver/console.h"

namespace frq::test {

class CapturedConsole {
 public:
  // `input` is all the standard input there is; its end follows.
  explicit CapturedConsole(const std::string& input = "");
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  Console& console() { return *console_; }
  // Everything written so far; the console must not be written afterwards.
  std::string Output();
  // What the console left unread of its input.
  std::string UnreadInput();

 private:
  int output_[2] = {-1, -1};
  int input_[2] = {-1, -1};
  std::unique_ptr<Console> console_;
};

}  // namespace frq::test
