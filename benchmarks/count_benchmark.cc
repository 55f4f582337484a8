// Times frq-count on a log of 10 million restarts that reached 100000
// distinct optima (identifiers of 16 hexadecimal digits, each restart's
// optimum drawn uniformly), read from a file and through a pipe, with
// --field 1 and with lone CR line ends, with its peak memory; the hand
// pipeline of sort and uniq it replaces, once; and, in this process, the
// identifier table beside std::unordered_map on the same lines. Every
// result is checked against the counts made while the log was drawn.
//
// Then 80000 identifiers crafted, by inverting it, to collide in the
// unkeyed hash frq-count had before its hash was keyed (all in one slot of
// its table), beside 80000 random ones of the same length: counted by
// frq-count, by its table in this process, and by a table under that old
// hash, to show that the crafted set costs the keyed table what a random
// one does, and what it cost before.
//
//   count_benchmark PATH-TO-frq-count
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "count/frequency_text.h"
#include "count/identifier_table.h"
#include "count/optimum_log.h"
#include "system/random_key.h"
#include "testing/run_binary.h"
#include "testing/scratch_dir.h"
#include "testing/timing.h"

namespace frq {
namespace {

using namespace test;  // the shared test support

constexpr int Restarts = 10'000'000;
constexpr int Optima = 100'000;

// A fixed 64-bit scramble of the optimum's number (splitmix64's
// finaliser), so that identifiers share no prefix order with their number.
std::string Identifier(uint64_t optimum) {
  uint64_t x = optimum + 0x9E3779B97F4A7C15;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  x ^= x >> 31;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(x));
  return text;
}

struct Log {
  std::string bytes;
  std::string frequencies;  // the frequency file, from the counts drawn
};

Log DrawLog() {
  std::vector<std::string> identifiers;
  for (int i = 0; i < Optima; ++i) identifiers.push_back(Identifier(i));
  std::vector<uint64_t> counts(Optima, 0);
  std::mt19937_64 generator(20261213);
  Log log;
  log.bytes.reserve(size_t{Restarts} * 17);
  for (int i = 0; i < Restarts; ++i) {
    const uint64_t optimum = generator() % Optima;
    ++counts[optimum];
    log.bytes += identifiers[optimum];
    log.bytes += '\n';
  }
  std::map<uint64_t, uint64_t> classes;
  for (const uint64_t count : counts) {
    if (count > 0) ++classes[count];
  }
  log.frequencies = std::to_string(Restarts) + "\r\n";
  for (const auto& [c, f] : classes) {
    log.frequencies += std::to_string(c) + " " + std::to_string(f) + "\r\n";
  }
  return log;
}

bool all_correct = true;

void Check(bool correct, const char* what) {
  if (!correct) {
    std::printf("WRONG: %s\n", what);
    all_correct = false;
  }
}

// Peak resident memory of one run of `arguments` in KiB, taken by the
// small frq_peak_memory program (the kernel would count this large
// process's pages in a child of its own).
long long PeakKiB(const std::string& directory, const std::vector<std::string>& arguments) {
  std::string command = std::string("'") + FRQ_PEAK_MEMORY_BINARY + "' '" + directory + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " 2>/dev/null";  // the warning of more than 30000 restarts
  std::fflush(stdout);
  FILE* pipe = popen(command.c_str(), "r");
  long long kib = -1;
  if (pipe == nullptr || std::fscanf(pipe, "%lld", &kib) != 1 || pclose(pipe) != 0) return -1;
  return kib;
}

// The classes of `uniq -c` output "  f c" lines, as a frequency file.
std::string HandPipelineFrequencies(const std::string& output) {
  std::istringstream lines(output);
  std::map<uint64_t, uint64_t> classes;
  uint64_t f, c;
  while (lines >> f >> c) classes[c] = f;
  std::string text = std::to_string(Restarts) + "\r\n";
  for (const auto& [multiplicity, optima] : classes) {
    text += std::to_string(multiplicity) + " " + std::to_string(optima) + "\r\n";
  }
  return text;
}

struct TransparentHash {
  using is_transparent = void;
  size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

// The log split and counted as frq-count does it, in blocks of 1 MiB.
void CountThroughLog(const Log& log) {
  OptimumLog counted(FieldChoice{}, DrawRandomKey());
  constexpr size_t Block = size_t{1} << 20;
  for (size_t start = 0; start < log.bytes.size(); start += Block) {
    counted.Feed(std::string_view(log.bytes).substr(start, Block));
  }
  counted.EndOfFile();
  Check(FrequencyFileText(counted.table()) == log.frequencies, "OptimumLog");
}

void CountInTable(const std::vector<std::string_view>& lines, const Log& log) {
  IdentifierTable table(IdentifierHash{DrawRandomKey()});
  for (const std::string_view line : lines) table.Add(line);
  Check(FrequencyFileText(table) == log.frequencies, "IdentifierTable");
}

// The same count in the standard library's hash table, which keeps each
// identifier in a node of its own.
void CountInUnorderedMap(const std::vector<std::string_view>& lines, const Log& log) {
  std::unordered_map<std::string, uint64_t, TransparentHash, std::equal_to<>> map;
  for (const std::string_view line : lines) {
    const auto found = map.find(line);
    if (found != map.end()) {
      ++found->second;
    } else {
      map.emplace(std::string(line), 1);
    }
  }
  std::map<uint64_t, uint64_t> classes;
  for (const auto& [identifier, count] : map) ++classes[count];
  std::string text = std::to_string(Restarts) + "\r\n";
  for (const auto& [c, f] : classes) text += std::to_string(c) + " " + std::to_string(f) + "\r\n";
  Check(text == log.frequencies, "std::unordered_map");
}

// The hash of frq-count before it was keyed: eight bytes at a time, each
// word folded in by a multiplication and a shift, then splitmix64's
// finaliser. Every step is one-to-one, so it can be undone.
constexpr uint64_t Multiplier = 0x9E3779B97F4A7C15;
constexpr uint64_t Finaliser1 = 0xBF58476D1CE4E5B9;
constexpr uint64_t Finaliser2 = 0x94D049BB133111EB;

struct UnkeyedHash {
  uint64_t operator()(std::string_view bytes) const {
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
    hash *= Finaliser1;
    hash ^= hash >> 27;
    hash *= Finaliser2;
    hash ^= hash >> 31;
    return hash;
  }
};

// The inverse of an odd number modulo 2^64, by Newton's iteration (each
// step doubles the bits that are right; 3 are right at the start).
uint64_t InverseOdd(uint64_t odd) {
  uint64_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  return inverse;
}

// x from x ^ (x >> shift).
uint64_t UndoShiftXor(uint64_t mixed, int shift) {
  uint64_t x = mixed;
  for (int i = 0; i < 64 / shift; ++i) x = mixed ^ (x >> shift);
  return x;
}

// The identifier of eight bytes whose unkeyed hash is `hash`: each step of
// UnkeyedHash undone, last first.
std::string IdentifierWithHash(uint64_t hash) {
  hash = UndoShiftXor(hash, 31) * InverseOdd(Finaliser2);
  hash = UndoShiftXor(hash, 27) * InverseOdd(Finaliser1);
  hash = UndoShiftXor(UndoShiftXor(hash, 30), 32) * InverseOdd(Multiplier);
  const uint64_t word = hash ^ (8 * Multiplier);
  std::string identifier(8, '\0');
  std::memcpy(identifier.data(), &word, 8);
  return identifier;
}

// Whether `identifier` is one line of a log, and a restart: no line end
// in it, not blank.
bool IsLogLine(const std::string& identifier) {
  return identifier.find_first_of("\n\r") == std::string::npos &&
         identifier.find_first_not_of(" \t") != std::string::npos;
}

constexpr int Crafted = 80'000;

// Identifiers whose unkeyed hashes share their low 20 bits, so that all of
// them fall in one slot of a table of up to 2^20 slots (80000 need 2^18),
// as an attacker who knows the hash would make them.
std::vector<std::string> CollidingIdentifiers() {
  std::vector<std::string> identifiers;
  for (uint64_t high = 1; identifiers.size() < Crafted; ++high) {
    std::string identifier = IdentifierWithHash(high << 20);
    if (IsLogLine(identifier)) identifiers.push_back(std::move(identifier));
  }
  return identifiers;
}

// As many random identifiers of eight bytes.
std::vector<std::string> RandomIdentifiers() {
  std::mt19937_64 generator(20261214);
  std::vector<std::string> identifiers;
  while (identifiers.size() < Crafted) {
    const uint64_t word = generator();
    std::string identifier(8, '\0');
    std::memcpy(identifier.data(), &word, 8);
    if (IsLogLine(identifier)) identifiers.push_back(std::move(identifier));
  }
  return identifiers;
}

template <class Table>
double CountOnce(const std::vector<std::string>& identifiers, Table& table) {
  const auto start = Clock::now();
  for (const std::string& identifier : identifiers) table.Add(identifier);
  return Since(start);
}

void CompareCraftedWithRandom(const std::string& count, const ScratchDir& dir) {
  const std::vector<std::string> crafted = CollidingIdentifiers();
  const std::vector<std::string> random = RandomIdentifiers();
  bool all_collide = true;
  for (const std::string& identifier : crafted) {
    all_collide = all_collide && (UnkeyedHash{}(identifier) & ((1u << 20) - 1)) == 0;
  }
  Check(all_collide, "the crafted identifiers collide in the unkeyed hash");
  std::printf(
      "\n%d identifiers of 8 bytes, each once, crafted to collide in the unkeyed hash "
      "or random:\n",
      Crafted);
  std::string crafted_log, random_log;
  for (const std::string& identifier : crafted) crafted_log += identifier + "\n";
  for (const std::string& identifier : random) random_log += identifier + "\n";
  dir.Write("crafted.log", crafted_log);
  dir.Write("random.log", random_log);
  const std::string expected =
      std::to_string(Crafted) + "\r\n1 " + std::to_string(Crafted) + "\r\n";
  double binary[2];
  const char* logs[2] = {"random.log", "crafted.log"};
  for (int i = 0; i < 2; ++i) {
    binary[i] = BestOf(5, [&] {
      const RunResult run = RunBinary(count, dir.path(), {logs[i]});
      Check(run.status == 0 && run.output == expected, logs[i]);
    });
  }
  double keyed[2] = {1e300, 1e300};
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 2; ++i) {
      IdentifierTable table(IdentifierHash{DrawRandomKey()});
      keyed[i] = std::min(keyed[i], CountOnce(i == 0 ? random : crafted, table));
      Check(table.distinct() == Crafted, "keyed table");
    }
  }
  BasicIdentifierTable<UnkeyedHash> unkeyed_random, unkeyed_crafted;
  const double unkeyed[2] = {CountOnce(random, unkeyed_random),
                             CountOnce(crafted, unkeyed_crafted)};
  Check(unkeyed_crafted.distinct() == Crafted, "unkeyed table");
  std::printf("%-44s %9s %9s %7s\n", "", "random", "crafted", "ratio");
  const auto row = [](const char* what, const double seconds[2]) {
    std::printf("%-44s %7.4f s %7.4f s %6.1fx\n", what, seconds[0], seconds[1],
                seconds[1] / seconds[0]);
  };
  row("frq-count LOG (keyed)", binary);
  row("counted in this process, keyed table", keyed);
  row("counted in this process, the unkeyed hash", unkeyed);
  std::printf("the crafted set within 3x of the random one in frq-count: %s\n",
              binary[1] < 3 * binary[0] ? "yes" : "NO");
}

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: count_benchmark PATH-TO-frq-count\n");
    return 2;
  }
  // The runs start in a scratch directory.
  const std::string count = std::filesystem::absolute(argv[1]).string();
  std::printf("drawing a log of %d restarts, %d optima...\n", Restarts, Optima);
  const Log log = DrawLog();
  ScratchDir dir;
  dir.Write("search.log", log.bytes);
  std::printf("log: %.1f MB\n\n", log.bytes.size() / 1e6);

  const double file_seconds = BestOf(5, [&] {
    const RunResult run = RunBinary(count, dir.path(), {"search.log"});
    Check(run.status == 0 && run.output == log.frequencies, "frq-count search.log");
  });
  std::printf("%-44s %7.3f s  %6.1f M lines/s\n", "frq-count search.log", file_seconds,
              Restarts / file_seconds / 1e6);
  const double pipe_seconds = BestOf(3, [&] {
    const RunResult run =
        RunBinary("/bin/sh", dir.path(), {"-c", "cat search.log | \"$0\"", count});
    Check(run.status == 0 && run.output == log.frequencies, "cat search.log | frq-count");
  });
  std::printf("%-44s %7.3f s  %6.1f M lines/s\n", "cat search.log | frq-count", pipe_seconds,
              Restarts / pipe_seconds / 1e6);
  const double field_seconds = BestOf(5, [&] {
    const RunResult run = RunBinary(count, dir.path(), {"--field", "1", "search.log"});
    Check(run.status == 0 && run.output == log.frequencies, "frq-count --field 1 search.log");
  });
  std::printf("%-44s %7.3f s  %6.1f M lines/s\n", "frq-count --field 1 search.log", field_seconds,
              Restarts / field_seconds / 1e6);
  {
    std::string cr_log = log.bytes;
    for (char& byte : cr_log) {
      if (byte == '\n') byte = '\r';
    }
    dir.Write("search-cr.log", cr_log);
  }
  const double cr_seconds = BestOf(5, [&] {
    const RunResult run = RunBinary(count, dir.path(), {"search-cr.log"});
    Check(run.status == 0 && run.output == log.frequencies, "frq-count search-cr.log");
  });
  std::printf("%-44s %7.3f s  %6.1f M lines/s\n", "frq-count search-cr.log (lone CR ends)",
              cr_seconds, Restarts / cr_seconds / 1e6);
  const long long peak = PeakKiB(dir.path(), {count, "search.log"});
  Check(peak > 0, "peak memory measured");
  std::printf("%-44s %7lld KiB\n", "peak resident memory of frq-count", peak);

  // In this process: the splitting and counting alone, then the table and
  // std::unordered_map on lines already split.
  std::vector<std::string_view> lines;
  lines.reserve(Restarts);
  for (size_t start = 0; start < log.bytes.size();) {
    const size_t end = log.bytes.find('\n', start);
    lines.push_back(std::string_view(log.bytes).substr(start, end - start));
    start = end + 1;
  }
  // Taken in turn, round after round, so that the load of a shared
  // machine falls on all three alike; the best of each is kept.
  double log_seconds = 1e300, table_seconds = 1e300, map_seconds = 1e300;
  for (int round = 0; round < 5; ++round) {
    log_seconds = std::min(log_seconds, BestOf(1, [&] { CountThroughLog(log); }));
    table_seconds = std::min(table_seconds, BestOf(1, [&] { CountInTable(lines, log); }));
    map_seconds = std::min(map_seconds, BestOf(1, [&] { CountInUnorderedMap(lines, log); }));
  }
  std::printf("\nin this process, %d lines already in memory:\n", Restarts);
  std::printf("%-44s %7.3f s\n", "split and counted (OptimumLog)", log_seconds);
  std::printf("%-44s %7.3f s\n", "counted, split before (IdentifierTable)", table_seconds);
  std::printf("%-44s %7.3f s\n", "counted, split before (std::unordered_map)", map_seconds);

  const auto start = Clock::now();
  const int status =
      std::system(("cd '" + dir.path() +
                   "' && LC_ALL=C sort search.log | uniq -c | awk '{print $1}' | sort -n | "
                   "uniq -c > hand.txt")
                      .c_str());
  const double hand_seconds = Since(start);
  Check(status == 0 && HandPipelineFrequencies(*dir.Read("hand.txt")) == log.frequencies,
        "the hand pipeline");
  std::printf("\n%-44s %7.3f s (one run)\n", "LC_ALL=C sort | uniq -c | awk | sort -n | uniq -c",
              hand_seconds);

  CompareCraftedWithRandom(count, dir);

  std::printf("\n%s\n", all_correct ? "every result checked: correct" : "SOME RESULTS WRONG");
  return all_correct ? 0 : 1;
}

}  // namespace
}  // namespace frq

int main(int argc, char** argv) { return frq::Main(argc, argv); }
