// How often each optimum identifier occurs: a hash table of counts, keyed
// by the identifiers' bytes, which it keeps a copy of. The hash function is
// a parameter, so that tests can make identifiers collide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "system/random_key.h"

namespace frq {

// 64 bits of the identifier under a key drawn for the run, so that nobody
// can make a log whose identifiers collide on purpose: an unkeyed hash can
// be inverted, and 80000 identifiers crafted to share a slot made a count
// take seconds instead of milliseconds. Each step folds two 64-bit words
// into one by their 128-bit product, the halves of which are xored
// (FoldedProduct); the key enters every product, so that without it no
// product, and no hash, can be told or aimed at.
//
// An identifier of up to 16 bytes is read as two words that together hold
// every byte: its first and last 8 bytes (which overlap below 16), its
// first and last 4 bytes below 8, its first, middle and last byte below 4;
// its length enters the last product. A longer one folds each 16 bytes
// into a running word, then its last 16 bytes as above. Two to three
// products for the identifiers of a usual log: a count at the speed of an
// unkeyed hash (the keyed SipHash-1-3 cost 50% more on 10 million lines).
// The default key is fixed, for tests; the run draws its own.
struct IdentifierHash {
  RandomKey key;

  static uint64_t FoldedProduct(uint64_t a, uint64_t b) {
    __extension__ typedef unsigned __int128 Product;
    const Product product = static_cast<Product>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  }

  uint64_t operator()(std::string_view bytes) const {
    // Odd constants with bits spread evenly (the golden ratio's, and
    // splitmix64's multipliers), so that a key of zero mixes as well.
    constexpr uint64_t Spread0 = 0x9E3779B97F4A7C15;
    constexpr uint64_t Spread1 = 0xBF58476D1CE4E5B9;
    constexpr uint64_t Spread2 = 0x94D049BB133111EB;
    const char* next = bytes.data();
    const size_t size = bytes.size();
    uint64_t running = key.first ^ Spread0;
    uint64_t first = 0, last = 0;
    if (size >= 8 && size <= 16) {
      first = Word(next);
      last = Word(next + size - 8);
    } else if (size >= 4 && size < 8) {
      first = HalfWord(next) << 32 | HalfWord(next + size - 4);
    } else if (size > 0 && size < 4) {
      const auto byte = [&](size_t at) { return uint64_t{static_cast<unsigned char>(next[at])}; };
      first = byte(0) << 16 | byte(size / 2) << 8 | byte(size - 1);
    } else if (size > 16) {
      size_t left = size;
      for (; left > 16; left -= 16, next += 16) {
        running = FoldedProduct(Word(next) ^ key.second ^ Spread1, Word(next + 8) ^ running);
      }
      first = Word(next + left - 16);
      last = Word(next + left - 8);
    }
    const uint64_t folded = FoldedProduct(first ^ key.second ^ Spread1, last ^ running);
    return FoldedProduct(folded ^ Spread2, key.second ^ Spread0 ^ size);
  }

 private:
  static uint64_t Word(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
  }
  static uint64_t HalfWord(const char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
  }
};

// The table, told each identifier's hash; BasicIdentifierTable computes it.
class HashedIdentifierTable {
 public:
  uint64_t restarts() const { return restarts_; }
  uint64_t distinct() const { return distinct_; }

  // (c, f_c) for every multiplicity c that some identifier has, ascending
  // c: f_c identifiers occur exactly c times.
  std::vector<std::pair<uint64_t, uint64_t>> Multiplicities() const;

 protected:
  HashedIdentifierTable();
  // Counts one more restart that reached `identifier` (any bytes, the
  // empty string too), whose hash is `hash`. Identifiers with one hash are
  // still told apart by their bytes.
  void Add(std::string_view identifier, uint64_t hash);

 private:
  // An identifier's count, its size and its bytes lie together in the
  // arena, so that a lookup reads one slot and one record.
  struct Record {
    uint64_t count;
    uint64_t size;
    std::string_view bytes() const { return {reinterpret_cast<const char*>(this + 1), size}; }
  };
  // Open addressing with linear probing, at most half full; an empty slot
  // has no record. The whole hash is kept, so that a probe that misses is
  // decided without the record, and growing needs no hashing.
  struct Slot {
    uint64_t hash;
    Record* record;
  };

  // A new record of `identifier`, with a count of 1; it lives as long as
  // the table.
  Record* Keep(std::string_view identifier);
  void Grow();

  std::vector<Slot> slots_;
  uint64_t restarts_ = 0;
  uint64_t distinct_ = 0;

  std::vector<std::unique_ptr<Record[]>> blocks_;
  Record* free_ = nullptr;
  size_t free_records_ = 0;  // room left at free_, in units of a Record
};

template <class Hash = IdentifierHash>
class BasicIdentifierTable : public HashedIdentifierTable {
 public:
  explicit BasicIdentifierTable(Hash hash = Hash()) : hash_(hash) {}

  // Counts one more restart that reached `identifier` (any bytes, the
  // empty string too).
  void Add(std::string_view identifier) {
    HashedIdentifierTable::Add(identifier, hash_(identifier));
  }

 private:
  Hash hash_;
};

using IdentifierTable = BasicIdentifierTable<>;

}  // namespace frq
