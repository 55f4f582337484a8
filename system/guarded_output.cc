#include "system/guarded_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/listing.h"
#include "system/locks.h"
#include "system/signals.h"

namespace frq {

namespace {

// The frequency file that the existing file `path` (open as `status`) is,
// if it is one: its name ends in ".frq", or the name its symbolic links
// finally lead to does, or it is the file behind one of the working
// directory's ".frq" entries (a hard link, or a link from such an entry).
std::optional<std::string> FrequencyFileBehind(const std::string& path, const struct stat& status) {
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

std::optional<Failure> InPlaceOutput::Open(const std::string& path) {
  path_ = path;
  whole_records_size_ = 0;
  // O_NONBLOCK keeps a FIFO without a reader from blocking the open; it is
  // cleared again so that writes wait as usual. An existing file is opened
  // without O_CREAT first, so that it can be refused untouched.
  constexpr int Flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  FileDescriptor fd(::open(path.c_str(), Flags));
  const bool existed = fd.get() >= 0;
  if (!existed) {
    if (errno != ENOENT) return Failure{Attempt::CreateOutput, path, errno};
    fd = FileDescriptor(::open(path.c_str(), Flags | O_CREAT, 0666));
    if (fd.get() < 0) return Failure{Attempt::CreateOutput, path, errno};
  }
  const int mode = ::fcntl(fd.get(), F_GETFL);
  if (mode < 0 || ::fcntl(fd.get(), F_SETFL, mode & ~O_NONBLOCK) != 0) {
    return Failure{Attempt::CreateOutput, path, errno};
  }
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) return Failure{Attempt::CreateOutput, path, errno};
  if (existed) {
    if (std::optional<std::string> data = FrequencyFileBehind(path, status)) {
      Failure refused{Attempt::GuardOutput, path, 0, Refusal::FrequencyFile};
      if (*data != path) refused.other = std::move(*data);
      return refused;
    }
  }
  const bool regular = S_ISREG(status.st_mode);
  // A device is written as it is, under its flock alone.
  const int lock_error = regular ? LockBothWays(fd.get(), true) : LockFlockOnly(fd.get());
  if (lock_error != 0) return Failure{Attempt::LockOutput, path, lock_error};
  // Emptied only once the locks are held, so a second run cannot empty the
  // output under the first.
  if (regular && ::ftruncate(fd.get(), 0) != 0)
    return Failure{Attempt::TruncateOutput, path, errno};
  file_ = std::move(fd);
  return std::nullopt;
}

std::optional<Failure> InPlaceOutput::WriteRecord(std::string_view record) {
  if (const int error = frq::WriteRecord(file_.get(), record)) {
    CutBack(file_.get(), whole_records_size_);
    return Failure{Attempt::WriteOutput, path_, error};
  }
  whole_records_size_ += record.size();
  return std::nullopt;
}

std::optional<Failure> InPlaceOutput::Close() {
  if (const int error = file_.Close()) return Failure{Attempt::CloseOutput, path_, error};
  return std::nullopt;
}

namespace {

// The temporary file a signal handler removes: a fixed buffer, since the
// handler may only make async-signal-safe calls.
char pending_removal[PATH_MAX];
volatile sig_atomic_t removal_armed = 0;

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t CleanupSignalSet() { return SignalsHeld::Only({SIGINT, SIGTERM, SIGHUP}); }

extern "C" void RemoveTemporaryAndDie(int signal_number) {
  if (removal_armed) ::unlink(pending_removal);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);  // delivered once the handler returns
}

// Handlers for the signals that would leave the temporary file behind; a
// signal the process was started with ignored (nohup) stays ignored.
void InstallCleanupHandlers() {
  for (const int signal_number : CleanupSignals) {
    struct sigaction current;
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Longest part of the output's name kept in the temporary name, so that
// ".NAME.XXXXXX" stays within the usual 255-byte limit of a name.
constexpr size_t KeptNameBytes = 200;

}  // namespace

ReplacingOutput::~ReplacingOutput() { Abandon(); }

std::optional<Failure> ReplacingOutput::Create(const std::string& path) {
  Abandon();
  path_ = path;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    return Failure{Attempt::CreateOutput, path, EISDIR};
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name.substr(0, KeptNameBytes) + ".XXXXXX";
  if (pattern.size() >= sizeof pending_removal)
    return Failure{Attempt::CreateOutput, path, ENAMETOOLONG};

  const mode_t mask = ::umask(0);
  ::umask(mask);
  new_file_mode_ = 0666 & ~mask;

  InstallCleanupHandlers();
  const SignalsHeld held(CleanupSignalSet());
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Failure{Attempt::CreateOutput, path, errno};
  file_ = FileDescriptor(fd);
  temporary_ = pattern;
  std::memcpy(pending_removal, pattern.c_str(), pattern.size() + 1);
  removal_armed = 1;
  return std::nullopt;
}

std::optional<Failure> ReplacingOutput::Write(std::string_view bytes) {
  if (const int error = WriteAll(file_.get(), bytes)) {
    return Failure{Attempt::WriteOutput, path_, error};
  }
  return std::nullopt;
}

std::optional<Failure> ReplacingOutput::Commit() {
  // A file that is replaced keeps its permissions.
  mode_t mode = new_file_mode_;
  struct stat status;
  if (::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) mode = status.st_mode & 07777;
  if (::fchmod(file_.get(), mode) != 0 || ::fsync(file_.get()) != 0) {
    return Failure{Attempt::WriteOutput, path_, errno};
  }
  if (const int error = file_.Close()) return Failure{Attempt::CloseOutput, path_, error};
  const SignalsHeld held(CleanupSignalSet());
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    return Failure{Attempt::ReplaceOutput, path_, errno};
  }
  removal_armed = 0;
  temporary_.clear();
  return std::nullopt;
}

void ReplacingOutput::Abandon() {
  (void)file_.Close();
  if (temporary_.empty()) return;
  const SignalsHeld held(CleanupSignalSet());
  ::unlink(temporary_.c_str());
  removal_armed = 0;
  temporary_.clear();
}

}  // namespace frq
