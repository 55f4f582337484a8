// The frequency file of a table of identifiers, as frq-estimate and
// frq-compare read it: the restart count n on the first line, then
// "c f_c" for every multiplicity c present, ascending; every line ended by
// CR LF, which every version of the reader takes as a line end.
#pragma once

#include <string>

#include "count/identifier_table.h"

namespace frq {

std::string FrequencyFileText(const IdentifierTable& table);

}  // namespace frq
