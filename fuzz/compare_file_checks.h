// The checks of one fuzz input of frq-compare's path for one file. The
// first bytes choose the file's name and where its curve ends, the rest is
// the file:
//
//   byte 0   the length of the name, byte % 64 (no more than there are)
//   byte 1   below 128: the curve ends at 2n, as by default; else at
//            2^((byte - 128) % 50) restarts, as --curves-end sets it
//   then     the name's bytes, any of them, then the frequency file
//
// A file the reader accepts (under frq-compare's limit) goes through the
// comparison, its sampling curve's points, its CSV row, its curve's CSV
// rows and the HTML report of that one file, as frq-compare takes it. The
// CSV row is one well-formed record (RFC 4180) with as many fields as the
// header, the first of them the name; every curve row likewise; no value
// of the row and no point of the curve is a NaN, and each point's interval
// holds it; the name reaches the report only escaped: beside the page of a
// plain name, the page has the same tags, no more '&' that begin no
// character reference, and no more bytes that are not clean UTF-8 text (a
// control byte but LF, a malformed sequence, a C1 control).
#pragma once

#include <cstddef>
#include <cstdint>

namespace frq::test {

// Runs the checks on `data`; a broken guarantee aborts the process, so
// that the fuzzer keeps the input and the replay fails.
void CheckCompareFileInput(const uint8_t* data, size_t size);

}  // namespace frq::test
