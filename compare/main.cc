#include <csignal>
#include <string>
#include <vector>

#include "compare/compare_run.h"
#include "system/descriptors.h"

int main(int argc, char** argv) {
  // A closed pipe fails the write and is reported, as in frq-estimate.
  std::signal(SIGPIPE, SIG_IGN);
  if (!frq::ReserveStandardDescriptors()) {
    (void)frq::WriteAll(2,
                        "frq-compare: cannot open a stand-in for a closed standard descriptor\n");
    return 1;
  }
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return frq::RunCompare(arguments, FRQ_VERSION);
}
