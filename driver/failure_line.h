// The one line with which frq-estimate reports the failure that ends a run.
#pragma once

#include <string>

#include "system/failure.h"

namespace frq {

// "Error: WHAT: REASON", names made printable, without a line end; for
// example "Error: cannot open data.frq: Is a directory".
std::string FailureLine(const Failure& failure);

}  // namespace frq
