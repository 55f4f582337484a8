// Frequency files opened for reading: under the two kinds of shared lock,
// regular files only, read through their descriptor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "input/frequency_file.h"
#include "system/descriptors.h"
#include "system/failure.h"

namespace frq {

// Opens `path` for reading under the two kinds of shared lock (flock, and a
// record lock of the open file), both taken without waiting. Directories
// (Attempt::OpenInput, EISDIR) and other entries that are not regular files
// (Refusal::NotRegularFile) are refused; a lock held for writing elsewhere
// is Attempt::LockInput.
[[nodiscard]] std::optional<Failure> OpenFrequencyFile(const std::string& path,
                                                       FileDescriptor& file);

// Reads a frequency file through its descriptor.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  long Read(unsigned char* buffer, size_t capacity) override;

 private:
  int fd_;
};

}  // namespace frq
