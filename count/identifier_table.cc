#include "count/identifier_table.h"

#include <cstring>
#include <map>

namespace frq {

namespace {

constexpr size_t InitialSlots = 1024;
// Arena blocks, in units of a Record (16 bytes): 256 KiB.
constexpr size_t BlockRecords = 16384;

// 64 bits of the identifier: eight bytes at a time, each word folded in by
// a multiplication and a shift (both one-to-one, so two identifiers of one
// length that differ only in their last word never collide), then the
// finaliser of splitmix64, so that the low bits that pick the slot depend
// on every byte. Identifiers come from the user's own runs, not from an
// adversary, so no secret seed is needed.
uint64_t Hash(std::string_view bytes) {
  constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15;
  uint64_t hash = bytes.size() * Multiplier;
  const char* next = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; left -= 8, next += 8) {
    uint64_t word;
    std::memcpy(&word, next, 8);
    hash = (hash ^ word) * Multiplier;
    hash ^= hash >> 32;
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, next, left);
    hash = (hash ^ word) * Multiplier;
    hash ^= hash >> 32;
  }
  hash ^= hash >> 30;
  hash *= 0xBF58476D1CE4E5B9;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EB;
  hash ^= hash >> 31;
  return hash;
}

}  // namespace

IdentifierTable::IdentifierTable() : slots_(InitialSlots, Slot{0, nullptr}) {}

void IdentifierTable::Add(std::string_view identifier) {
  ++restarts_;
  const uint64_t hash = Hash(identifier);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.record == nullptr) {
      slot = Slot{hash, Keep(identifier)};
      if (++distinct_ * 2 > slots_.size()) Grow();
      return;
    }
    if (slot.hash == hash && slot.record->bytes() == identifier) {
      ++slot.record->count;
      return;
    }
  }
}

std::vector<std::pair<uint64_t, uint64_t>> IdentifierTable::Multiplicities() const {
  std::map<uint64_t, uint64_t> classes;
  for (const Slot& slot : slots_) {
    if (slot.record != nullptr) ++classes[slot.record->count];
  }
  return {classes.begin(), classes.end()};
}

IdentifierTable::Record* IdentifierTable::Keep(std::string_view identifier) {
  const size_t records = 1 + (identifier.size() + sizeof(Record) - 1) / sizeof(Record);
  Record* record;
  if (records > BlockRecords / 4) {
    // A long identifier gets a block of its own, so that the current block
    // keeps its room for the short ones.
    blocks_.push_back(std::make_unique<Record[]>(records));
    record = blocks_.back().get();
  } else {
    if (records > free_records_) {
      blocks_.push_back(std::make_unique<Record[]>(BlockRecords));
      free_ = blocks_.back().get();
      free_records_ = BlockRecords;
    }
    record = free_;
    free_ += records;
    free_records_ -= records;
  }
  record->count = 1;
  record->size = identifier.size();
  if (!identifier.empty()) std::memcpy(record + 1, identifier.data(), identifier.size());
  return record;
}

void IdentifierTable::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{0, nullptr});
  const size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (slot.record == nullptr) continue;
    size_t i = slot.hash & mask;
    while (slots[i].record != nullptr) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace frq
