#include "system/out_of_memory.h"

#include <unistd.h>

#include <new>

#include "system/descriptors.h"

namespace frq {

namespace {

std::string_view out_of_memory_line;
int out_of_memory_fd = 2;

void OutOfMemory() {
  if (WriteAll(out_of_memory_fd, out_of_memory_line) != 0) {
    (void)WriteAll(2, out_of_memory_line);
  }
  ::_exit(1);
}

}  // namespace

void EndRunWhenOutOfMemory(std::string_view line, int fd) {
  out_of_memory_line = line;
  out_of_memory_fd = fd;
  std::set_new_handler(OutOfMemory);
}

}  // namespace frq
