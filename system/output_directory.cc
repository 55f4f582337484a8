#include "system/output_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "system/output_path.h"
#include "system/signals.h"

namespace frq {

namespace {

bool EndsInFrq(std::string_view name) {
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (name.size() < 4) return false;
  const std::string_view end = name.substr(name.size() - 4);
  return end[0] == '.' && (end[1] == 'f' || end[1] == 'F') && (end[2] == 'r' || end[2] == 'R') &&
         (end[3] == 'q' || end[3] == 'Q');
}

}  // namespace

OutputDirectory::~OutputDirectory() { Abandon(); }

std::string OutputDirectory::Path(std::string_view name) const { return JoinPath(path_, name); }

std::optional<Failure> OutputDirectory::Create(const std::string& path) {
  path_ = path;
  OutputPath where;
  if (const int error = ResolveOutputPath(path, where)) {
    return Failure{Attempt::CreateOutput, path, error};
  }
  if (EndsInFrq(path) || EndsInFrq(where.resolved)) {
    return Failure{Attempt::CreateOutput, path, 0, Refusal::FrequencyFileName};
  }
  directory_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory_.get() < 0 && errno == ENOENT) {
    if (::mkdir(path.c_str(), 0777) != 0) return Failure{Attempt::CreateOutput, path, errno};
    made_ = true;
    directory_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (directory_.get() < 0) {
    const int error = errno;
    Abandon();
    return Failure{Attempt::CreateOutput, path, error};
  }
  // The hidden directory: the run's own, by its process id (and a count,
  // should one of that name be left from an earlier run of that id).
  for (int attempt = 0;; ++attempt) {
    hidden_name_ = ".frq-compare-" + std::to_string(::getpid());
    if (attempt > 0) {
      hidden_name_ += '-';
      hidden_name_ += std::to_string(attempt);
    }
    if (::mkdirat(directory_.get(), hidden_name_.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      const int error = errno;
      hidden_name_.clear();
      Abandon();
      return Failure{Attempt::CreateOutput, path, error};
    }
  }
  hidden_ = FileDescriptor(
      ::openat(directory_.get(), hidden_name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (hidden_.get() < 0) {
    const int error = errno;
    Abandon();
    return Failure{Attempt::CreateOutput, path, error};
  }
  return std::nullopt;
}

std::optional<Failure> OutputDirectory::Guard(const std::string& name,
                                              const InputFiles& inputs) const {
  struct stat status;
  if (::fstatat(directory_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return Failure{Attempt::GuardOutput, Path(name), errno};
  }
  if (S_ISDIR(status.st_mode)) return Failure{Attempt::GuardOutput, Path(name), EISDIR};
  if (const std::string* input = inputs.Find(status)) {
    Failure failure{Attempt::GuardOutput, Path(name), 0, Refusal::FrequencyFile};
    if (*input != Path(name)) failure.other = *input;
    return failure;
  }
  return std::nullopt;
}

std::optional<Failure> OutputDirectory::Write(const std::string& name, std::string_view bytes) {
  FileDescriptor file(
      ::openat(hidden_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (file.get() < 0) return Failure{Attempt::WriteOutput, Path(name), errno};
  names_.push_back(name);
  if (const int error = WriteAll(file.get(), bytes)) {
    return Failure{Attempt::WriteOutput, Path(name), error};
  }
  if (const int error = file.Close()) return Failure{Attempt::WriteOutput, Path(name), error};
  return std::nullopt;
}

std::optional<Failure> OutputDirectory::Commit() {
  // One flush of the file system holding them all: a flush a file would
  // cost thousands of files some milliseconds each.
  if (::syncfs(hidden_.get()) != 0) return Failure{Attempt::ReplaceOutput, path_, errno};
  {
    const SignalsHeld held(SignalsHeld::Every());
    while (!names_.empty()) {
      const std::string& name = names_.back();
      if (::renameat(hidden_.get(), name.c_str(), directory_.get(), name.c_str()) != 0) {
        return Failure{Attempt::ReplaceOutput, Path(name), errno};
      }
      names_.pop_back();
    }
    (void)::unlinkat(directory_.get(), hidden_name_.c_str(), AT_REMOVEDIR);
    hidden_name_.clear();
  }
  (void)::fsync(directory_.get());
  made_ = false;  // it holds the figures now
  return std::nullopt;
}

void OutputDirectory::Abandon() {
  if (hidden_.get() >= 0) {
    for (const std::string& name : names_) (void)::unlinkat(hidden_.get(), name.c_str(), 0);
  }
  names_.clear();
  if (directory_.get() >= 0 && !hidden_name_.empty()) {
    (void)::unlinkat(directory_.get(), hidden_name_.c_str(), AT_REMOVEDIR);
  }
  hidden_name_.clear();
  hidden_ = FileDescriptor();
  if (made_) {
    (void)::rmdir(path_.c_str());  // only when empty: nothing of anyone else's
    made_ = false;
  }
  directory_ = FileDescriptor();
}

}  // namespace frq
