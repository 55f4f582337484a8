#include <csignal>
#include <string>
#include <vector>

#include "count/count_run.h"
#include "system/descriptors.h"

int main(int argc, char** argv) {
  // A closed pipe fails the write and is reported, as in the other programs.
  std::signal(SIGPIPE, SIG_IGN);
  if (!frq::ReserveStandardDescriptors()) {
    (void)frq::WriteAll(2, "frq-count: cannot open a stand-in for a closed standard descriptor\n");
    return 1;
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return frq::RunCount(arguments, FRQ_VERSION);
}
