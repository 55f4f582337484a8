#include "system/random_key.h"

#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace frq {

namespace {

// splitmix64's step: spreads each stand-in value over all 64 bits.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EB;
  return x ^ (x >> 31);
}

}  // namespace

RandomKey DrawRandomKey() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t count = ::getrandom(bytes + got, sizeof bytes - got, GRND_NONBLOCK);
    if (count <= 0) break;  // EINTR too: the stand-in below is good enough
    got += static_cast<size_t>(count);
  }
  RandomKey key;
  if (got == sizeof bytes) {
    std::memcpy(&key.first, bytes, 8);
    std::memcpy(&key.second, bytes + 8, 8);
    return key;
  }
  struct timespec now = {};
  (void)::clock_gettime(CLOCK_REALTIME, &now);
  const auto stack = reinterpret_cast<uintptr_t>(&now);
  const auto code = reinterpret_cast<uintptr_t>(&DrawRandomKey);
  key.first =
      Mix(static_cast<uint64_t>(now.tv_sec) ^ Mix(static_cast<uint64_t>(now.tv_nsec)) ^ Mix(stack));
  key.second = Mix(static_cast<uint64_t>(::getpid()) ^ Mix(code) ^ key.first);
  return key;
}

}  // namespace frq
