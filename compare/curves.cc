/*
 * Writes a file's sampling curve as CSV lines in long form, one line per point, with the method
 * named in words. CurvesCsvHeader gives the nine column names, and CurvesCsvRows fills them in the
 * same order: file, m, method, the three optima values and the three coverage values. Before
 * writing any line, CurvesCsvRows scans all points to decide whether every coverage field must be
 * NA.
 */
#include "compare/curves.h"

#include "compare/text.h"

namespace frq {

std::string_view CurvesCsvHeader() {
  return "file,m,method,k_m,k_m_low,k_m_high,coverage_m,coverage_m_low,coverage_m_high\n";
}

std::string_view MethodName(CurveMethod method) {
  switch (method) {
    case CurveMethod::Interpolated:
      return "interpolated";
    case CurveMethod::Observed:
      return "observed";
    case CurveMethod::Extrapolated:
      return "extrapolated";
  }
  // Reached only for a value outside the three named methods, which then gets an empty method
  // field.
  return "";
}

std::string CurvesCsvRows(std::string_view file, const std::vector<CurvePoint>& points) {
  const std::string name = CsvField(file);
  // After one restart the coverage is 0/0, as the main CSV's coverage
  // column has it, and so is every extrapolation from it and its interval.
  bool one_restart = false;
  for (const CurvePoint& point : points) {
    // The last Observed point decides, and it applies to every point of the file. For example, an
    // observed point at m = 1 makes all three coverage fields NA on every line, extrapolated ones
    // included.
    if (point.method == CurveMethod::Observed) one_restart = point.m == 1;
  }
  std::string lines;
  for (const CurvePoint& point : points) {
    lines += name;
    lines += ',';
    lines += IntegerField(point.m);
    lines += ',';
    lines += MethodName(point.method);
    for (const long double value : {point.optima, point.optima_low, point.optima_high}) {
      lines += ',';
      // The long double values are narrowed to double before RealField formats them.
      lines += RealField(static_cast<double>(value));
    }
    for (const long double value : {point.coverage, point.coverage_low, point.coverage_high}) {
      lines += ',';
      lines += one_restart ? std::string(NoValue) : RealField(static_cast<double>(value));
    }
    lines += '\n';
  }
  return lines;
}

}  // namespace frq
