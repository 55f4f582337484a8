// The operating-system calls of frq-compare beyond those it shares with
// frq-estimate (driver/platform.h): telling a directory from a file,
// listing a directory's .frq entries in order, and the output file that
// appears whole or not at all.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/platform.h"

namespace frq {

// True when `path` names a directory, or a symbolic link to one.
bool IsDirectory(const std::string& path);

// The names of the entries of `directory` that end in ".frq" in any letter
// case, of every kind, sorted by their bytes. On failure `names` is
// unspecified and the failure's `what` is the directory.
std::optional<Failure> ListFrqEntries(const std::string& directory,
                                      std::vector<std::string>& names);

// `directory` and `name` joined by one slash.
std::string JoinPath(std::string_view directory, std::string_view name);

// The file named by -o. Its content goes to a temporary file beside it
// (".NAME.XXXXXX" in the same directory, so the final rename cannot cross
// file systems), which replaces it only at Commit. The temporary file is
// removed by Abandon, when the object goes before Commit, and when SIGINT,
// SIGTERM or SIGHUP ends the process. A failure's `what` is the path.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::optional<Failure> Create(const std::string& path);
  std::optional<Failure> Write(std::string_view bytes);
  // Flushes the content to the disk, gives it the mode of the file it
  // replaces (or 0666 less the umask) and renames it over `path`.
  std::optional<Failure> Commit();
  void Abandon();

  // The temporary file while there is one; empty otherwise.
  const std::string& temporary() const { return temporary_; }

 private:
  std::string path_;
  std::string temporary_;
  FileDescriptor file_;
  mode_t new_file_mode_ = 0644;
};

}  // namespace frq
