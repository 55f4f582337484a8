#include "estimators/integer_log.h"

#include <algorithm>

#include "estimators/ext_math.h"

namespace frq {

namespace {

// The window: ln c for every c in [low, high], at slot c mod Capacity, so
// that it can grow at either end without moving. It holds more than any
// census sum (at most MaxRestarts terms) and the spread of the sums one
// search computes. Zero-initialised static storage: untouched slots cost no
// memory.
constexpr int64_t Capacity = int64_t{1} << 16;
constexpr int64_t SlotMask = Capacity - 1;
long double window_logs[Capacity];
int64_t low = 1;
int64_t high = 0;  // empty

long double LogOf(int64_t c) {
  const auto x = static_cast<long double>(c);
  return c >= 2 ? LnFromTwo(x) : Ln(x);
}

void Fill(int64_t first, int64_t last) {
  for (int64_t c = first; c <= last; ++c) window_logs[c & SlotMask] = LogOf(c);
}

// Makes the window hold [first, last] (1 <= first, last - first < Capacity):
// grown at its ends when the union stays within the capacity, replaced
// otherwise.
void Hold(int64_t first, int64_t last) {
  if (first >= low && last <= high) return;
  const bool joins = high >= low && first <= high + 1 && last >= low - 1 &&
                     std::max(high, last) - std::min(low, first) < Capacity;
  if (!joins) {
    Fill(first, last);
    low = first;
    high = last;
    return;
  }
  if (first < low) Fill(first, low - 1);
  if (last > high) Fill(high + 1, last);
  low = std::min(low, first);
  high = std::max(high, last);
}

// Adds values[0..count) to s in order. Kept apart so the running sum stays
// in a register instead of going through memory on every addition.
[[gnu::noinline]] long double AddInOrder(long double s, const long double* values, int64_t count) {
  for (int64_t i = 0; i < count; ++i) s = s + values[i];
  return s;
}

}  // namespace

long double IntegerLog(int64_t c) {
  if (c >= low && c <= high) return window_logs[c & SlotMask];
  return LogOf(c);
}

long double SumOfIntegerLogs(int64_t first, int64_t last) {
  long double s = 0;
  if (last < first) return s;
  if (first < 1 || last - first >= Capacity) {
    for (int64_t c = first; c <= last; ++c) s = s + LogOf(c);
    return s;
  }
  Hold(first, last);
  // At most two runs of slots: up to the end of the ring, then from its start.
  for (int64_t c = first; c <= last;) {
    const int64_t slot = c & SlotMask;
    const int64_t run = std::min(last - c + 1, Capacity - slot);
    s = AddInOrder(s, window_logs + slot, run);
    c += run;
  }
  return s;
}

}  // namespace frq
