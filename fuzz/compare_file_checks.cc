#include "fuzz/compare_file_checks.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compare/comparison.h"
#include "compare/curves.h"
#include "compare/report.h"
#include "estimators/sampling_curve.h"
#include "input/frequency_classes.h"
#include "input/frequency_file.h"
#include "input/frequency_table.h"

namespace frq::test {

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

constexpr size_t HeaderBytes = 2;

// The fields of the one record at the start of `text` under RFC 4180's
// grammar, and where the record ends (after its LF); none when the text
// does not start with a well-formed record: a quote inside an unquoted
// field, anything but a comma or the record's LF after a closing quote, or
// no LF at all.
struct Record {
  std::vector<std::string> fields;
  size_t end = 0;
};

std::optional<Record> ReadRecord(std::string_view text) {
  Record record;
  size_t at = 0;
  for (;;) {
    std::string field;
    if (at < text.size() && text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) return std::nullopt;
        if (text[at] != '"') {
          field += text[at];
        } else if (at + 1 < text.size() && text[at + 1] == '"') {
          field += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      while (at < text.size() && text[at] != ',' && text[at] != '\n') {
        if (text[at] == '"' || text[at] == '\r') return std::nullopt;
        field += text[at++];
      }
    }
    record.fields.push_back(std::move(field));
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '\n') {
      record.end = at + 1;
      return record;
    }
    if (text[at] != ',') return std::nullopt;
    ++at;
  }
}

// The record that is the whole of `text`.
std::vector<std::string> OnlyRecord(std::string_view text) {
  const std::optional<Record> record = ReadRecord(text);
  Require(record.has_value() && record->end == text.size());
  return record->fields;
}

void CheckRow(const ComparisonRow& row, const std::string& name) {
  for (const Column& column : ComparisonColumns()) {
    const ColumnValue value = column.value(row);
    if (const double* real = std::get_if<double>(&value)) Require(!std::isnan(*real));
    if (const ExtendedWhole* whole = std::get_if<ExtendedWhole>(&value)) {
      Require(!std::isnan(whole->value));
    }
  }
  const std::vector<std::string> header = OnlyRecord(CsvHeader());
  const std::vector<std::string> fields = OnlyRecord(CsvRow(name, row));
  Require(fields.size() == header.size());
  Require(fields[0] == name);
}

void CheckCurve(const std::vector<CurvePoint>& points, const std::string& name) {
  Require(!points.empty());
  for (size_t i = 0; i < points.size(); ++i) {
    const CurvePoint& point = points[i];
    Require(!std::isnan(point.optima) && !std::isnan(point.optima_low) &&
            !std::isnan(point.optima_high) && !std::isnan(point.coverage));
    Require(point.optima_low <= point.optima && point.optima <= point.optima_high);
    Require(point.coverage_low <= point.coverage && point.coverage <= point.coverage_high);
    Require(i == 0 || points[i - 1].m < point.m);
  }
  const size_t columns = OnlyRecord(CurvesCsvHeader()).size();
  const std::string rows = CurvesCsvRows(name, points);
  std::string_view rest = rows;
  size_t records = 0;
  while (!rest.empty()) {
    const std::optional<Record> record = ReadRecord(rest);
    Require(record.has_value());
    Require(record->fields.size() == columns && record->fields[0] == name);
    rest.remove_prefix(record->end);
    ++records;
  }
  Require(records == points.size());
}

// The tags of a page, in order: each '<' to the next '>'.
std::vector<std::string_view> Tags(std::string_view page) {
  std::vector<std::string_view> tags;
  for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at)) {
    const size_t end = page.find('>', at);
    Require(end != std::string_view::npos);
    tags.push_back(page.substr(at, end + 1 - at));
    at = end + 1;
  }
  return tags;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether `page` at `at` (an '&') begins "&name;", "&#digits;" or
// "&#xhex;".
bool IsReference(std::string_view page, size_t at) {
  size_t i = at + 1;
  bool (*part)(char) = IsAsciiLetter;
  if (i < page.size() && page[i] == '#') {
    ++i;
    part = IsDigit;
    if (i < page.size() && (page[i] == 'x' || page[i] == 'X')) {
      ++i;
      part = IsHexDigit;
    }
  }
  const size_t start = i;
  while (i < page.size() && part(page[i])) ++i;
  return i > start && i < page.size() && page[i] == ';';
}

// The bytes of `page` that are not clean text: a control byte but LF, a
// byte of no well-formed UTF-8 sequence (an overlong form, a surrogate,
// beyond U+10FFFF), or a C1 control in UTF-8.
size_t UncleanBytes(std::string_view page) {
  size_t unclean = 0;
  for (size_t i = 0; i < page.size();) {
    const auto byte = static_cast<unsigned char>(page[i]);
    if (byte < 0x80) {
      if ((byte < 0x20 && byte != '\n') || byte == 0x7F) ++unclean;
      ++i;
      continue;
    }
    size_t length = 0;
    uint32_t code = 0;
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      code = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      code = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      code = byte & 0x07u;
    }
    bool whole = length > 0 && i + length <= page.size();
    for (size_t j = 1; whole && j < length; ++j) {
      const auto next = static_cast<unsigned char>(page[i + j]);
      whole = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3Fu);
    }
    if (!whole || (length == 3 && code < 0x800) || (length == 4 && code < 0x10000) ||
        code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code <= 0x9F)) {
      ++unclean;
      ++i;
      continue;
    }
    i += length;
  }
  return unclean;
}

// The '&' of `page` that begin no character reference.
size_t BareAmpersands(std::string_view page) {
  size_t bare = 0;
  for (size_t at = page.find('&'); at != std::string_view::npos; at = page.find('&', at + 1)) {
    if (!IsReference(page, at)) ++bare;
  }
  return bare;
}

// The page of the name beside the page of a plain one: the name adds no
// tag, no bare '&' and no byte that is not clean text. The entries as
// frq-compare makes them, the points below n those of the curves CSV.
void CheckReport(const ComparisonRow& row, const SamplingCurve& curve,
                 const std::vector<CurvePoint>& points, const std::string& name) {
  const std::string page = ReportHtml({MakeReportEntry(name, row, curve, &points)});
  const std::string plain = ReportHtml({MakeReportEntry("f", row, curve, &points)});
  Require(Tags(page) == Tags(plain));
  Require(BareAmpersands(page) == BareAmpersands(plain));
  Require(UncleanBytes(page) == UncleanBytes(plain));
}

}  // namespace

void CheckCompareFileInput(const uint8_t* data, size_t size) {
  if (size < HeaderBytes) return;
  const size_t name_size = std::min<size_t>(data[0] % 64, size - HeaderBytes);
  std::optional<int64_t> curves_end;
  if (data[1] >= 128) curves_end = int64_t{1} << ((data[1] - 128) % 50);
  const std::string name(reinterpret_cast<const char*>(data) + HeaderBytes, name_size);
  const std::string_view file(reinterpret_cast<const char*>(data) + HeaderBytes + name_size,
                              size - HeaderBytes - name_size);

  // As frq-compare reads each file: the record, and a table reused for
  // the plug-in.
  static const auto table = std::make_unique<FrequencyTable>();
  FrequencyClasses record;
  StringSource source(file);
  const ReadOutcome outcome = ReadFrequencyClasses(source, WideReadLimit, record);
  if (!outcome.valid) return;
  const SamplingCurve curve(record);
  const ComparisonRow row = CompareEstimates(record, outcome.flags, *table, curve);
  const std::vector<CurvePoint> points = curve.Points(curves_end.value_or(2 * int64_t{record.n}));
  CheckRow(row, name);
  CheckCurve(points, name);
  CheckReport(row, curve, points, name);
}

}  // namespace frq::test
