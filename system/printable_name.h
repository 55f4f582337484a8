// File names as both programs show them on a console or in a table.
#pragma once

#include <string>
#include <string_view>

namespace frq {

// `name` with every control byte (below 32, and 127) written as a visible
// escape: \r, \n, \t, \e, or \xHH with two upper-case hexadecimal digits.
// Every other byte stays as it is, so a name cannot forge a line of the
// console or of the table, nor send commands to a terminal.
std::string PrintableName(std::string_view name);

}  // namespace frq
