// Comparisons of a search's objective values without computing most of
// them. An objective hands the search a stand-in for its value at a probe:
// the key its value depends on, an approximation, and a bound on how far the
// value as computed can lie from the approximation. Two stand-ins whose
// intervals lie apart compare as their values would; two with the same key
// have the same value; only the rest compute the values (each key once) and
// compare those.
#pragma once

#include <cstdint>

namespace frq {

template <typename Key>
struct StandIn {
  Key key;
  long double approx;
  long double bound;
  // False when no approximation exists at this key: comparisons then always
  // use the computed value (which may be infinite or undefined there).
  bool certified;
};

// `Exact` maps a key to the objective's value as computed by the rules.
template <typename Key, typename Exact>
class CertifiedOrder {
 public:
  explicit CertifiedOrder(Exact exact) : exact_(exact) {}

  // value(a) < value(b).
  bool operator()(const StandIn<Key>& a, const StandIn<Key>& b) {
    switch (Decide(a, b)) {
      case Order::Below: return true;
      case Order::Same:
      case Order::Above: return false;
      case Order::Open: break;
    }
    return Value(a) < Value(b);
  }

  // value(a) <= value(b): a test of its own, since on an undefined value
  // it is not the negation of value(b) < value(a).
  bool AtMost(const StandIn<Key>& a, const StandIn<Key>& b) {
    switch (Decide(a, b)) {
      case Order::Below:
      case Order::Same: return true;
      case Order::Above: return false;
      case Order::Open: break;
    }
    return Value(a) <= Value(b);
  }

  // How many values were computed (for the benchmark's counts).
  int computed() const { return computed_; }

 private:
  enum class Order { Below, Same, Above, Open };

  // The values lie in [approx - bound, approx + bound]. The gap and the sum
  // of the bounds are each rounded once (relative error at most 2^-64), so
  // the sum taken 2^-50 larger still exceeds the exact one whenever the
  // computed gap exceeds it.
  static Order Decide(const StandIn<Key>& a, const StandIn<Key>& b) {
    if (!a.certified || !b.certified) return Order::Open;
    if (a.key == b.key) return Order::Same;
    const long double gap = b.approx - a.approx;
    const long double margin = (a.bound + b.bound) * (1 + 0x1p-50L);
    if (gap > margin) return Order::Below;
    if (-gap > margin) return Order::Above;
    return Order::Open;
  }

  long double Value(const StandIn<Key>& s) {
    for (int i = 0; i < count_; ++i) {
      if (keys_[i] == s.key) return values_[i];
    }
    const long double value = exact_(s.key);
    ++computed_;
    if (count_ < Capacity) {
      keys_[count_] = s.key;
      values_[count_] = value;
      ++count_;
    }
    return value;
  }

  // More than the evaluations of any one search (at most about 140); past
  // it values would be computed again, never wrong.
  static constexpr int Capacity = 160;
  Exact exact_;
  int count_ = 0;
  int computed_ = 0;
  Key keys_[Capacity];
  long double values_[Capacity];
};

}  // namespace frq
