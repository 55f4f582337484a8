#include "system/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/locks.h"

namespace frq {

std::optional<Failure> OpenFrequencyFile(const std::string& path, FileDescriptor& file) {
  // O_NONBLOCK keeps a FIFO from blocking the run at the open.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failure{Attempt::OpenInput, path, errno};
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return Failure{Attempt::OpenInput, path, errno};
  if (S_ISDIR(status.st_mode)) return Failure{Attempt::OpenInput, path, EISDIR};
  // A device or a pipe could feed blanks forever; only regular files are read.
  if (!S_ISREG(status.st_mode))
    return Failure{Attempt::OpenInput, path, 0, Refusal::NotRegularFile};
  if (const int error = LockBothWays(fd.get(), false)) {
    return Failure{Attempt::LockInput, path, error};
  }
  file = std::move(fd);
  return std::nullopt;
}

long FileSource::Read(unsigned char* buffer, size_t capacity) {
  return ReadSome(fd_, buffer, capacity);
}

}  // namespace frq
