#include "count/identifier_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frq {
namespace {

using Classes = std::vector<std::pair<uint64_t, uint64_t>>;

// A key of two words that are not alike, and the fixed key of the tests.
constexpr RandomKey SomeKey{0x0706050403020100, 0x0F0E0D0C0B0A0908};
constexpr RandomKey ZeroKey{};

// The bytes 00 01 ... of `length`.
std::string CountingBytes(size_t length) {
  std::string bytes;
  for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Known answers for every way an identifier is read (none, 1 to 3, 4 to 7,
// 8 to 16 bytes, and longer ones folded 16 bytes at a time), from
// testing/identifier_hash_reference.py, which evaluates the definition
// with Python's integers.
TEST(IdentifierHash, KnownAnswers) {
  struct Case {
    size_t length;
    uint64_t some_key, zero_key;
  };
  const Case cases[] = {
      {0, 0x8C739F55DEA5B9AB, 0x6E2246E84296B78E},  {1, 0x98CC30C132A3EC28, 0x391CF310B2C46CB9},
      {2, 0xBFCCF4B6EB598DBB, 0x7334D84206878F3F},  {3, 0xFF805EFE4E85755B, 0xC3F33E092DA618C3},
      {4, 0xD698288B3287BF66, 0x835B0EF283C4CCE8},  {7, 0x83386B5BDD21B223, 0xF4F35DD4D45BABD6},
      {8, 0x919317E1C413D493, 0x192C483C98D0C850},  {9, 0x4B29902EA34AC7F0, 0x2621F919CEE3D4DE},
      {15, 0x9F2BD8F47B226B98, 0x39CD89D4868015DA}, {16, 0x776B13183A1EAF5B, 0x8B9CB605F1DC4624},
      {17, 0x7A65E7A613CCD0AD, 0x33B0849252507377}, {32, 0x508305C80DFCE3C9, 0x96C5F10C6031D275},
      {33, 0x456665640E94ACE3, 0x8D31020EDD24448F}, {63, 0x7937A22000E634F2, 0x487522B090F588A9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string identifier = CountingBytes(c.length);
    EXPECT_EQ(IdentifierHash{SomeKey}(identifier), c.some_key);
    EXPECT_EQ(IdentifierHash{ZeroKey}(identifier), c.zero_key);
  }
  EXPECT_EQ(IdentifierHash{SomeKey}("restart 17 optimum 3f9a0c11"), 0xEE75C1B55FA4A9FAu);
}

// Every byte of an identifier, and its length, changes its hash: for every
// length to 40, every byte changed in turn, and a zero byte added.
TEST(IdentifierHash, EveryByteCounts) {
  for (const RandomKey& key : {SomeKey, ZeroKey}) {
    const IdentifierHash hash{key};
    for (size_t length = 0; length <= 40; ++length) {
      const std::string identifier = CountingBytes(length);
      const uint64_t value = hash(identifier);
      EXPECT_NE(hash(identifier + '\0'), value) << length;
      for (size_t at = 0; at < length; ++at) {
        std::string changed = identifier;
        changed[at] = static_cast<char>(changed[at] ^ 0x80);
        EXPECT_NE(hash(changed), value) << "length " << length << ", byte " << at;
      }
    }
  }
}

// The multiplicities of `identifiers`, counted with std::map: the plain
// way the table must agree with.
Classes MapCount(const std::vector<std::string>& identifiers) {
  std::map<std::string, uint64_t> counts;
  for (const std::string& identifier : identifiers) ++counts[identifier];
  std::map<uint64_t, uint64_t> classes;
  for (const auto& [identifier, count] : counts) ++classes[count];
  return {classes.begin(), classes.end()};
}

TEST(IdentifierTable, CountsEachIdentifierByItsBytes) {
  IdentifierTable table;
  EXPECT_EQ(table.Multiplicities(), Classes{});
  // Identifiers alike but for their length, a byte past the first word,
  // a zero byte or a high byte are all different optima.
  const std::vector<std::string> once = {
      "",
      std::string(1, '\0'),
      std::string(2, '\0'),
      "a",
      "a ",
      "1234567",
      "12345678",
      "123456789",
      "12345679",
      "1234567812345678",
      "12345678123456789",
      std::string("a\0b", 3),
      std::string("a\0c", 3),
      "\xff",
      "\xff\xfe",
      std::string(1000, 'x'),
      std::string(999, 'x') + "y",
  };
  for (const std::string& identifier : once) table.Add(identifier);
  for (int i = 0; i < 3; ++i) table.Add("thrice");
  table.Add("twice");
  table.Add("twice");
  EXPECT_EQ(table.restarts(), once.size() + 5);
  EXPECT_EQ(table.distinct(), once.size() + 2);
  EXPECT_EQ(table.Multiplicities(), (Classes{{1, once.size()}, {2, 1}, {3, 1}}));
}

// Past many doublings, from a buffer that is overwritten between the
// additions (the table keeps its own copies), with identifiers longer
// than its blocks among them.
TEST(IdentifierTable, AgreesWithAMapThroughItsGrowth) {
  std::vector<std::string> identifiers;
  for (int i = 0; i < 300000; ++i) {
    const int64_t optimum = int64_t{i} * 7919 % 100003 % 60000;  // uneven multiplicities
    identifiers.push_back("optimum " + std::to_string(optimum));
  }
  for (int i = 0; i < 5; ++i) {
    identifiers.push_back(std::string(300000, 'a') + std::to_string(i % 3));
  }
  IdentifierTable table;
  std::string buffer;
  for (const std::string& identifier : identifiers) {
    buffer = identifier;
    table.Add(buffer);
    buffer.assign(buffer.size(), '?');
  }
  EXPECT_EQ(table.restarts(), identifiers.size());
  EXPECT_EQ(table.Multiplicities(), MapCount(identifiers));
}

// Hashes that make different identifiers collide: one for all, and one for
// all of a length. The table must still tell them apart by their bytes.
struct OneHash {
  uint64_t operator()(std::string_view) const { return 0x5EED; }
};
struct LengthHash {
  uint64_t operator()(std::string_view bytes) const { return bytes.size(); }
};

template <class Hash>
void ExpectCountedByTheirBytes(const std::vector<std::string>& identifiers) {
  BasicIdentifierTable<Hash> table;
  for (const std::string& identifier : identifiers) table.Add(identifier);
  EXPECT_EQ(table.restarts(), identifiers.size());
  const Classes classes = MapCount(identifiers);
  uint64_t distinct = 0;
  for (const auto& [count, optima] : classes) distinct += optima;
  EXPECT_EQ(table.distinct(), distinct);
  EXPECT_EQ(table.Multiplicities(), classes);
}

TEST(IdentifierTable, EqualHashesOfDifferentIdentifiersAreCountedApart) {
  // 700 identifiers of three digits, past the first growth of the table
  // (it starts with room for 512), the i-th one added i % 4 + 1 times, in
  // an order that scatters the repeats.
  std::vector<std::string> identifiers;
  for (int i = 0; i < 700; ++i) {
    for (int j = 0; j <= i % 4; ++j) identifiers.push_back(std::to_string(100 + i));
  }
  for (size_t i = 0; i < identifiers.size(); ++i) {
    std::swap(identifiers[i], identifiers[i * 7919 % identifiers.size()]);
  }
  {
    SCOPED_TRACE("one hash for all");
    ExpectCountedByTheirBytes<OneHash>(identifiers);
  }
  {
    SCOPED_TRACE("one hash for each length");
    identifiers.push_back("");
    identifiers.push_back(std::string(1, '\0'));
    identifiers.push_back(std::string(1, '\0'));
    ExpectCountedByTheirBytes<LengthHash>(identifiers);
  }
}

}  // namespace
}  // namespace frq
