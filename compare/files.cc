#include "compare/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace frq {

bool IsDirectory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<Failure> ListFrqEntries(const std::string& directory,
                                      std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return Failure{directory, ErrorText(errno)};
  names.clear();
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    if (HasFrqSuffix(entry->d_name)) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (error != 0) return Failure{directory, ErrorText(error)};
  // std::string compares its bytes as unsigned char.
  std::sort(names.begin(), names.end());
  return std::nullopt;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

namespace {

// The temporary file a signal handler removes: a fixed buffer, since the
// handler may only make async-signal-safe calls.
char pending_removal[PATH_MAX];
volatile sig_atomic_t removal_armed = 0;

constexpr int CleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

// Holds the cleanup signals back while the temporary file and the name the
// handler removes change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : CleanupSignals) sigaddset(&held, signal_number);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Longest part of the output's name kept in the temporary name, so that
// ".NAME.XXXXXX" stays within the usual 255-byte limit of a name.
constexpr size_t KeptNameBytes = 200;

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

std::optional<Failure> OutputFile::Create(const std::string& path) {
  Abandon();
  path_ = path;
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    return Failure{path, ErrorText(EISDIR)};
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = directory + "." + name.substr(0, KeptNameBytes) + ".XXXXXX";
  if (pattern.size() >= sizeof pending_removal) return Failure{path, ErrorText(ENAMETOOLONG)};

  const mode_t mask = ::umask(0);
  ::umask(mask);
  new_file_mode_ = 0666 & ~mask;

  InstallCleanupHandlers();
  SignalsHeld held;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return Failure{path, ErrorText(errno)};
  file_ = FileDescriptor(fd);
  temporary_ = pattern;
  std::memcpy(pending_removal, pattern.c_str(), pattern.size() + 1);
  removal_armed = 1;
  return std::nullopt;
}

std::optional<Failure> OutputFile::Write(std::string_view bytes) {
  if (const int error = WriteAll(file_.get(), bytes)) return Failure{path_, ErrorText(error)};
  return std::nullopt;
}

std::optional<Failure> OutputFile::Commit() {
  // A file that is replaced keeps its permissions.
  mode_t mode = new_file_mode_;
  struct stat status;
  if (::stat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) mode = status.st_mode & 07777;
  if (::fchmod(file_.get(), mode) != 0 || ::fsync(file_.get()) != 0) {
    return Failure{path_, ErrorText(errno)};
  }
  if (const int error = file_.Close()) return Failure{path_, ErrorText(error)};
  SignalsHeld held;
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return Failure{path_, ErrorText(errno)};
  removal_armed = 0;
  temporary_.clear();
  return std::nullopt;
}

void OutputFile::Abandon() {
  file_.Close();
  if (temporary_.empty()) return;
  SignalsHeld held;
  ::unlink(temporary_.c_str());
  removal_armed = 0;
  temporary_.clear();
}

}  // namespace frq
