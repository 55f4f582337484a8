#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "driver/batch_run.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "system/descriptors.h"
#include "system/out_of_memory.h"

int main(int argc, char** argv) {
  // A closed pipe must fail the write, not kill the process silently; a file
  // size limit must fail the table's write, which then keeps whole lines.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (!frq::ReserveStandardDescriptors()) {
    constexpr std::string_view Message =
        "Error: cannot keep the standard descriptors taken: no stand-in could be opened\r\n";
    (void)frq::WriteAll(2, Message);
    return 1;
  }
  frq::EndRunWhenOutOfMemory("Error: cannot go on: out of memory\r\n", 1);
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  frq::Console console;
  switch (frq::ReadRequest(arguments)) {
    case frq::EstimateRequest::Help:
      return frq::Answer(frq::HelpText(), console);
    case frq::EstimateRequest::Version:
      return frq::Answer(frq::VersionLine(FRQ_VERSION), console);
    case frq::EstimateRequest::Run:
      break;
  }
  return frq::RunBatch(arguments, console);
}
