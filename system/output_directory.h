// A directory of output files written as one set (frq-compare --figures):
// each file written whole, while the run lasts, into a hidden directory of
// the run's own inside the output directory; at Commit all of them take
// their names in the directory in one step, with every signal held back.
// Until then the directory's entries stay as they were: a failure, Abandon
// or the end of the object removes what was written. Only a signal that
// ends the run before Commit (Ctrl-C, kill) leaves the hidden directory,
// ".frq-compare-PID", behind, with the files written so far. Failures carry
// the directory's path as given, joined with a file's name where one file
// failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/descriptors.h"
#include "system/failure.h"
#include "system/run_inputs.h"

namespace frq {

class OutputDirectory {
 public:
  OutputDirectory() = default;
  ~OutputDirectory();
  OutputDirectory(const OutputDirectory&) = delete;
  OutputDirectory& operator=(const OutputDirectory&) = delete;

  // Opens the directory `path` (its symbolic links followed), or makes it
  // when it is missing (its last part only, as mkdir does), and makes the
  // hidden directory in it. Refuses a name ending in ".frq" in any letter
  // case, or whose links lead to one (Refusal::FrequencyFileName), and a
  // path that is there but no directory (ENOTDIR), before anything is made.
  [[nodiscard]] std::optional<Failure> Create(const std::string& path);

  // Refuses, before anything is written, a file `name` of the directory
  // that the set could not replace whole or must not: a directory there
  // (EISDIR), or one of `inputs` by its identity (Attempt::GuardOutput,
  // Refusal::FrequencyFile, `other` naming the input). Any other entry of
  // that name, a symbolic link included, is replaced at Commit (the link
  // itself, never the file it leads to).
  [[nodiscard]] std::optional<Failure> Guard(const std::string& name,
                                             const InputFiles& inputs) const;

  // The file `name` (no slash), whole, into the hidden directory.
  [[nodiscard]] std::optional<Failure> Write(const std::string& name, std::string_view bytes);

  // The files written flushed to the disk, then each given its name in the
  // directory, every signal held back meanwhile, and the hidden directory
  // removed. A rename that fails ends the commit: the files before it have
  // their names, the others are removed.
  [[nodiscard]] std::optional<Failure> Commit();

  // Removes what was written, and the directory itself when Create made it.
  void Abandon();

  // Create made the directory (it was missing).
  bool Made() const { return made_; }
  // The files written so far.
  size_t Files() const { return names_.size(); }

 private:
  std::string Path(std::string_view name) const;

  std::string path_;
  FileDescriptor directory_;
  FileDescriptor hidden_;
  std::string hidden_name_;
  std::vector<std::string> names_;
  bool made_ = false;
};

}  // namespace frq
