// The sampling curves of frq-compare --curves: one CSV line per point of
// each file's curve, in long form for R and pandas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "estimators/sampling_curve.h"

namespace frq {

// The header line, LF-ended.
std::string_view CurvesCsvHeader();

// "interpolated", "observed" or "extrapolated".
std::string_view MethodName(CurveMethod method);

// The lines of `file`'s points, each LF-ended; reals as the main CSV has
// them (NA, Inf). The columns of earlier versions come first, the coverage's
// interval last.
std::string CurvesCsvRows(std::string_view file, const std::vector<CurvePoint>& points);

}  // namespace frq
