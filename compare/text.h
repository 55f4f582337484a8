// Text forms of the values frq-compare writes: CSV fields (RFC 4180).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace frq {

// The field as it stands, or in double quotes with each quote doubled when
// it holds a comma, a double quote, CR or LF.
std::string CsvField(std::string_view text);

// The shortest decimal form that reads back to the same double; empty for
// no value, an infinity or a NaN. Zero is written "0", never "-0".
std::string RealField(std::optional<double> value);

// Plain decimal; empty for no value.
std::string IntegerField(std::optional<int64_t> value);

}  // namespace frq
