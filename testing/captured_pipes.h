// Pipes standing in for a console: a given standard input, and everything
// written to the output end kept for the test to read.
#pragma once

#include <string>

namespace frq::test {

class CapturedPipes {
 public:
  // `input` is all the standard input there is; its end follows.
  explicit CapturedPipes(const std::string& input = "");
  ~CapturedPipes();
  CapturedPipes(const CapturedPipes&) = delete;
  CapturedPipes& operator=(const CapturedPipes&) = delete;

  int output_fd() const { return output_[1]; }
  int input_fd() const { return input_[0]; }
  // Everything written so far; the output end must not be written afterwards.
  std::string Output();
  // What was left unread of the input.
  std::string UnreadInput();

 private:
  int output_[2] = {-1, -1};
  int input_[2] = {-1, -1};
};

}  // namespace frq::test
