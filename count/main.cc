#include <csignal>
#include <string>
#include <vector>

#include "count/count_run.h"
#include "system/descriptors.h"
#include "system/out_of_memory.h"

int main(int argc, char** argv) {
  // A closed pipe fails the write and is reported, as in the other programs;
  // so does a file size limit, which leaves the output as it was.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (!frq::ReserveStandardDescriptors()) {
    (void)frq::WriteAll(2, "frq-count: cannot open a stand-in for a closed standard descriptor\n");
    return 1;
  }
  frq::EndRunWhenOutOfMemory("frq-count: cannot go on: out of memory\n", 2);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return frq::RunCount(arguments, FRQ_VERSION);
}
