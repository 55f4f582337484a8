#include "testing/captured_pipes.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "system/descriptors.h"

namespace frq::test {

namespace {

std::string ReadToEnd(int fd) {
  std::string bytes;
  char buffer[4096];
  long count;
  while ((count = ReadSome(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<size_t>(count));
  }
  return bytes;
}

}  // namespace

CapturedPipes::CapturedPipes(const std::string& input) {
  // The input must fit the pipe, since nothing reads it while it is written.
  if (::pipe2(output_, O_CLOEXEC) != 0 || ::pipe2(input_, O_CLOEXEC) != 0 || input.size() > 4096 ||
      WriteAll(input_[1], input) != 0) {
    throw std::runtime_error("cannot set up the console's pipes");
  }
  ::close(input_[1]);
  input_[1] = -1;
}

CapturedPipes::~CapturedPipes() {
  for (const int fd : {output_[0], output_[1], input_[0]}) {
    if (fd >= 0) ::close(fd);
  }
}

std::string CapturedPipes::Output() {
  ::close(output_[1]);
  output_[1] = -1;
  return ReadToEnd(output_[0]);
}

std::string CapturedPipes::UnreadInput() { return ReadToEnd(input_[0]); }

}  // namespace frq::test
