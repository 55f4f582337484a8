// The output files of both programs, guarded: never a frequency file the
// user has, never half a record. Two ways to write one: in place, line by
// line (frq-estimate's table), or to a temporary file that replaces the
// output whole at the end (frq-compare -o). Failures carry the output's
// path as given.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/descriptors.h"
#include "system/failure.h"

namespace frq {

// A file written in place record by record, each record with one write
// that an interrupt cannot cut; a write that fails part-way (a full disk)
// is cut back to the last whole record.
class InPlaceOutput {
 public:
  // Opens `path` for writing and holds it under the two kinds of exclusive
  // lock; a regular file is emptied only once both are held. An existing
  // file that is a frequency file (its name, or the name its symbolic links
  // lead to, ends in ".frq", or it is one of the working directory's ".frq"
  // entries) is refused with Attempt::GuardOutput and
  // Refusal::FrequencyFile before anything is written to it. A device is
  // written as it is, under its flock alone.
  [[nodiscard]] std::optional<Failure> Open(const std::string& path);
  [[nodiscard]] std::optional<Failure> WriteRecord(std::string_view record);
  [[nodiscard]] std::optional<Failure> Close();

 private:
  std::string path_;
  FileDescriptor file_;
  uint64_t whole_records_size_ = 0;
};

// The output named by -o. Its content goes to a temporary file beside it
// (".NAME.XXXXXX" in the same directory, so the final rename cannot cross
// file systems), which replaces it only at Commit. The temporary file is
// removed by Abandon, when the object goes before Commit, and when SIGINT,
// SIGTERM or SIGHUP ends the process.
class ReplacingOutput {
 public:
  ReplacingOutput() = default;
  ~ReplacingOutput();
  ReplacingOutput(const ReplacingOutput&) = delete;
  ReplacingOutput& operator=(const ReplacingOutput&) = delete;

  [[nodiscard]] std::optional<Failure> Create(const std::string& path);
  [[nodiscard]] std::optional<Failure> Write(std::string_view bytes);
  // Flushes the content to the disk, gives it the mode of the file it
  // replaces (or 0666 less the umask) and renames it over the path.
  [[nodiscard]] std::optional<Failure> Commit();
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
