// Pieces of the text the tool shows: integers and file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace frq {

// Plain decimal: a minus sign when negative, no padding.
std::string Decimal(int64_t value);

// `name` with every control byte (below 32, and 127) written as a visible
// escape: \r, \n, \t, \e, or \xHH with two upper-case hexadecimal digits.
// Every other byte stays as it is, so a name cannot forge a line of the
// console or of the table, nor send commands to a terminal.
std::string PrintableName(std::string_view name);

}  // namespace frq
