#include "driver/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "driver/text.h"

namespace frq {

bool ReserveStandardDescriptors(const char* null_device) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int stand_in = ::open(null_device, O_RDONLY | O_NOCTTY);
    if (stand_in < 0) {
      int ends[2];
      if (::pipe(ends) != 0) return false;
      const bool input = fd == 0;
      ::close(input ? ends[1] : ends[0]);
      stand_in = input ? ends[0] : ends[1];
    }
    if (stand_in != fd) {
      const int placed = ::dup2(stand_in, fd);
      ::close(stand_in);
      if (placed != fd) return false;
    }
  }
  return true;
}

std::string ErrorText(int error) { return std::strerror(error); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { Close(); }

int FileDescriptor::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  // A close interrupted by a signal has still released the descriptor.
  return result == 0 || errno == EINTR ? 0 : errno;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

int WriteRecord(int fd, std::string_view bytes) {
  // A signal whose default is to end the process would otherwise end it
  // between two pages of the write, leaving part of the record behind.
  sigset_t all;
  sigset_t previous;
  ::sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, &previous);
  const int error = WriteAll(fd, bytes);
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

void CutBack(int fd, uint64_t size) {
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  (void)::ftruncate(fd, static_cast<off_t>(size));
}

long ReadSome(int fd, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t count = ::read(fd, buffer, capacity);
    if (count >= 0) return static_cast<long>(count);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    // Left non-blocking by whoever started the run: wait for input.
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

namespace {

constexpr std::string_view WorkingDirectory = "the working directory";

Failure ListingFailure(int error) {
  return Failure{"cannot list " + std::string(WorkingDirectory), ErrorText(error)};
}

// Takes both kinds of advisory lock without waiting: flock, and a record
// lock of the open file description over the whole file. Programs that lock
// with either kind are noticed; a record lock of the open file conflicts
// with the classic per-process record locks too.
int LockBothWays(int fd, bool exclusive) {
  if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) return errno;
  struct flock record {};
  record.l_type = exclusive ? F_WRLCK : F_RDLCK;
  record.l_whence = SEEK_SET;
  record.l_start = 0;
  record.l_len = 0;  // to the end of the file, however far it grows
  if (::fcntl(fd, F_OFD_SETLK, &record) != 0) return errno;
  return 0;
}

// The frequency file that the existing file `path` (open as `status`) is,
// if it is one: its name ends in ".frq", or the name its symbolic links
// finally lead to does, or it is the file behind one of the working
// directory's ".frq" entries (a hard link, or a link from such an entry).
std::optional<std::string> FrequencyFileBehind(const std::string& path,
                                               const struct stat& status) {
  if (HasFrqSuffix(path)) return path;
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    const bool frq = HasFrqSuffix(resolved);
    std::free(resolved);
    if (frq) return path;
  }
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return std::nullopt;  // the walk reports it
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    if (!HasFrqSuffix(entry->d_name)) continue;
    struct stat other;
    if (::stat(entry->d_name, &other) == 0 && other.st_dev == status.st_dev &&
        other.st_ino == status.st_ino) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

FrqListing::~FrqListing() {
  if (dir_ != nullptr) ::closedir(dir_);
}

std::optional<Failure> FrqListing::Open() {
  dir_ = ::opendir(".");
  if (dir_ == nullptr) return ListingFailure(errno);
  return std::nullopt;
}

std::optional<Failure> FrqListing::Next(std::optional<std::string>& name) {
  name.reset();
  if (dir_ == nullptr) return ListingFailure(EBADF);
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir_);
    if (entry == nullptr) {
      if (errno != 0) return ListingFailure(errno);
      // The end; but a removed directory ends its listing early too.
      struct stat status;
      if (::fstat(::dirfd(dir_), &status) != 0) return ListingFailure(errno);
      if (status.st_nlink == 0) return ListingFailure(ENOENT);
      return std::nullopt;
    }
    if (HasFrqSuffix(entry->d_name)) {
      name = entry->d_name;
      return std::nullopt;
    }
  }
}

bool HasFrqSuffix(std::string_view name) {
  constexpr std::string_view suffix = ".frq";
  if (name.size() < suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char ch = tail[i];
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (ch != suffix[i]) return false;
  }
  return true;
}

std::optional<Failure> OpenFrequencyFile(const std::string& name, FileDescriptor& file) {
  const std::string shown = PrintableName(name);
  // O_NONBLOCK keeps a FIFO from blocking the run at the open.
  FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return Failure{"cannot open " + shown, ErrorText(errno)};
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return Failure{"cannot open " + shown, ErrorText(errno)};
  if (S_ISDIR(status.st_mode)) return Failure{"cannot open " + shown, ErrorText(EISDIR)};
  // A device or a pipe could feed blanks forever; only regular files are read.
  if (!S_ISREG(status.st_mode)) return Failure{"cannot open " + shown, "Not a regular file"};
  if (const int error = LockBothWays(fd.get(), false)) {
    return Failure{"cannot lock " + shown, ErrorText(error)};
  }
  file = std::move(fd);
  return std::nullopt;
}

long FileSource::Read(unsigned char* buffer, size_t capacity) {
  return ReadSome(fd_, buffer, capacity);
}

std::optional<Failure> OpenTableFile(const std::string& path, FileDescriptor& file) {
  const std::string shown = PrintableName(path);
  const auto failure = [&shown](std::string_view what, int error) {
    return Failure{std::string(what) + " table " + shown, ErrorText(error)};
  };
  // O_NONBLOCK keeps a FIFO without a reader from blocking the open; it is
  // cleared again so that writes wait as usual. An existing file is opened
  // without O_CREAT first, so that it can be refused untouched.
  constexpr int Flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor fd(::open(path.c_str(), Flags));
  const bool existed = fd.get() >= 0;
  if (!existed) {
    if (errno != ENOENT) return failure("cannot create", errno);
    fd = FileDescriptor(::open(path.c_str(), Flags | O_CREAT, 0666));
    if (fd.get() < 0) return failure("cannot create", errno);
  }
  const int mode = ::fcntl(fd.get(), F_GETFL);
  if (mode < 0 || ::fcntl(fd.get(), F_SETFL, mode & ~O_NONBLOCK) != 0) {
    return failure("cannot create", errno);
  }
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return failure("cannot create", errno);
  if (existed) {
    if (const std::optional<std::string> data = FrequencyFileBehind(path, status)) {
      const std::string what = *data == path ? "a frequency file"
                                             : "the frequency file " + PrintableName(*data);
      return Failure{"cannot use " + shown + " as the table", "it is " + what +
                                                                   " and is left as it is"};
    }
  }
  const bool regular = S_ISREG(status.st_mode);
  // A device is written as it is, under its flock alone.
  const int lock_error = regular ? LockBothWays(fd.get(), true)
                                 : (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 ? 0 : errno);
  if (lock_error != 0) return failure("cannot lock", lock_error);
  // Emptied only once the locks are held, so a second run cannot empty the
  // table under the first.
  if (regular && ::ftruncate(fd.get(), 0) != 0) return failure("cannot truncate", errno);
  file = std::move(fd);
  return std::nullopt;
}

}  // namespace frq
