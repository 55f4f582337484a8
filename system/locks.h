// Advisory locks of both kinds Linux programs use, taken without waiting:
// flock, and a record lock of the open file description over the whole
// file. Programs that lock with either kind are noticed; a record lock of
// the open file conflicts with the classic per-process record locks too.
#pragma once

namespace frq {

// Shared (for reading) or exclusive (for writing); returns 0 or errno.
[[nodiscard]] int LockBothWays(int fd, bool exclusive);

// The flock alone, exclusive: for a device, which takes no record lock.
[[nodiscard]] int LockFlockOnly(int fd);

}  // namespace frq
