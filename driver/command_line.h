// What frq-estimate is asked for: a run, or, when its first non-empty
// argument is exactly --help, -h or --version, the help or the version
// alone. Any other first argument is the table's path, "./--help" too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/console.h"
#include "system/failure.h"

namespace frq {

enum class EstimateRequest { Run, Help, Version };

EstimateRequest ReadRequest(const std::vector<std::string>& arguments);

// The usage, what the run does and where the manual is; LF-ended lines.
std::string_view HelpText();

// "frq-estimate VERSION" and an LF.
std::string VersionLine(std::string_view version);

// Writes `text` on `console` as it is, nothing else: no listing, no table.
// Returns 0, or 1 after reporting a failed write.
int Answer(std::string_view text, Console& console);

}  // namespace frq
