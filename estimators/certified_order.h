// Comparisons of a search's objective values without computing most of
// them. The search holds, for each probe, the key its value depends on
// (the rounded argument of the census, the argument itself of the first
// repeat). Two probes with the same key have the same value. For two keys,
// an approximation of each value with a bound on how far the value as
// computed can lie from it decides whenever the two intervals lie apart;
// only the rest compute the values and compare those. Approximations and
// values are taken once per key and kept for the search.
#pragma once

#include <optional>

#include "estimators/log_sum_bound.h"  // BoundedValue

namespace frq {

// `Approximate` maps a key to its BoundedValue, or to nothing where no
// approximation exists (the value may then be infinite or undefined);
// `Exact` maps a key to the objective's value as computed by the rules.
template <typename Key, typename Approximate, typename Exact>
class CertifiedOrder {
 public:
  CertifiedOrder(Approximate approximate, Exact exact) : approximate_(approximate), exact_(exact) {}

  // value(a) < value(b).
  bool operator()(Key a, Key b) {
    Entry& first = At(a, 0);
    Entry& second = At(b, 1);
    switch (Decide(first, second)) {
      case Order::Below:
        return true;
      case Order::Same:
      case Order::Above:
        return false;
      case Order::Open:
        break;
    }
    return Value(first) < Value(second);
  }

  // value(a) <= value(b): a test of its own, since on an undefined value
  // it is not the negation of value(b) < value(a).
  bool AtMost(Key a, Key b) {
    Entry& first = At(a, 0);
    Entry& second = At(b, 1);
    switch (Decide(first, second)) {
      case Order::Below:
      case Order::Same:
        return true;
      case Order::Above:
        return false;
      case Order::Open:
        break;
    }
    return Value(first) <= Value(second);
  }

  // How many values were computed (each key's at most once).
  int computed() const { return computed_; }

 private:
  enum class Order { Below, Same, Above, Open };

  struct Entry {
    Key key;
    bool approximated;  // false where no approximation exists
    bool has_value;
    BoundedValue approximation;
    long double value;
  };

  // The values lie in [value - bound, value + bound] of the approximations.
  // The gap and the sum of the bounds are each rounded once (relative
  // error at most 2^-64), so the sum taken 2^-50 larger still exceeds the
  // exact one whenever the computed gap exceeds it.
  static Order Decide(const Entry& a, const Entry& b) {
    if (!a.approximated || !b.approximated) return Order::Open;
    if (a.key == b.key) return Order::Same;
    const long double gap = b.approximation.value - a.approximation.value;
    const long double margin = (a.approximation.bound + b.approximation.bound) * (1 + 0x1p-50L);
    if (gap > margin) return Order::Below;
    if (-gap > margin) return Order::Above;
    return Order::Open;
  }

  // The kept entry of `key`, made on first use. Past the capacity (more
  // keys than any search probes) a scratch entry serves, recomputed.
  Entry& At(Key key, int side) {
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].key == key) return entries_[i];
    }
    Entry& entry = count_ < Capacity ? entries_[count_++] : scratch_[side];
    const std::optional<BoundedValue> approximation = approximate_(key);
    entry = {key, approximation.has_value(), false, approximation.value_or(BoundedValue{0, 0}), 0};
    return entry;
  }

  long double Value(Entry& entry) {
    if (!entry.has_value) {
      entry.value = exact_(entry.key);
      entry.has_value = true;
      ++computed_;
    }
    return entry.value;
  }

  // Above the probes of any one search (at most about 140).
  static constexpr int Capacity = 160;
  Approximate approximate_;
  Exact exact_;
  int count_ = 0;
  int computed_ = 0;
  Entry entries_[Capacity];
  Entry scratch_[2];
};

}  // namespace frq
