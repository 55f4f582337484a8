// A failed operation that ends the run: what failed, with the file name
// where there is one, and the system's error text. Passed up as a value and
// printed once by the batch run.
#pragma once

#include <string>

namespace frq {

struct Failure {
  std::string what;
  std::string reason;
};

}  // namespace frq
