// How often each optimum identifier occurs: a hash table of counts, keyed
// by the identifiers' bytes, which it keeps a copy of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace frq {

class IdentifierTable {
 public:
  IdentifierTable();

  // Counts one more restart that reached `identifier` (any bytes, the
  // empty string too).
  void Add(std::string_view identifier);

  uint64_t restarts() const { return restarts_; }
  uint64_t distinct() const { return distinct_; }

  // (c, f_c) for every multiplicity c that some identifier has, ascending
  // c: f_c identifiers occur exactly c times.
  std::vector<std::pair<uint64_t, uint64_t>> Multiplicities() const;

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

}  // namespace frq
