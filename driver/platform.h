// The operating-system layer: standard descriptors, directory listing,
// locked opening of the frequency files and the table, raw reads and
// writes. Nothing else in the program calls the operating system.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/failure.h"
#include "input/frequency_file.h"

namespace frq {

// Puts a stand-in on each of the descriptors 0, 1 and 2 that is closed, so
// that no file the run opens takes their place: `null_device` opened for
// reading, or, when it cannot be opened, a pipe end (a read end whose writer
// is gone for 0, a write end whose reader is gone for 1 and 2). A closed
// standard input then reads as its end, and writes to a closed standard
// output or error still fail. False when a descriptor stays closed.
bool ReserveStandardDescriptors(const char* null_device = "/dev/null");

// Text of an errno value, as the system gives it.
std::string ErrorText(int error);

// Closes a descriptor once; not copyable.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const { return fd_; }
  int Release();
  // Closes now; returns the errno of a failed close, or 0.
  int Close();

 private:
  int fd_ = -1;
};

// Writes all of `bytes` to `fd`, retrying short writes; returns 0 or errno.
int WriteAll(int fd, std::string_view bytes);

// Like WriteAll, with every signal that can be held back held back until the
// write is done: an interrupt ends the run before or after the record,
// never inside it.
int WriteRecord(int fd, std::string_view bytes);

// Cuts a regular file back to `size` bytes; other files are left alone.
void CutBack(int fd, uint64_t size);

// Reads up to `capacity` bytes; returns the count, 0 at the end, -1 with
// errno on an error. A descriptor left non-blocking is waited on.
long ReadSome(int fd, void* buffer, size_t capacity);

// Entries of the working directory whose names end in ".frq" in any letter
// case, of every kind, in the order the system lists them; fetched one at a
// time, each only when asked for.
class FrqListing {
 public:
  FrqListing() = default;
  ~FrqListing();
  FrqListing(const FrqListing&) = delete;
  FrqListing& operator=(const FrqListing&) = delete;

  // Opens the working directory for listing.
  std::optional<Failure> Open();
  // Sets `name` to the next matching entry, or to none at the end of the
  // listing. A failed fetch is a failure, and so is a working directory that
  // was removed meanwhile: its listing cannot be trusted to be complete.
  std::optional<Failure> Next(std::optional<std::string>& name);

 private:
  DIR* dir_ = nullptr;
};

// True when `name` ends in ".frq", ignoring letter case.
bool HasFrqSuffix(std::string_view name);

// Opens a listed entry for reading under the two kinds of shared lock
// (flock, and a record lock of the open file), both taken without waiting.
// Directories and other entries that are not regular files are refused.
std::optional<Failure> OpenFrequencyFile(const std::string& name, FileDescriptor& file);

// Reads a frequency file through its descriptor.
class FileSource : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  long Read(unsigned char* buffer, size_t capacity) override;

 private:
  int fd_;
};

// Opens the table for writing and holds it under the two kinds of exclusive
// lock; a regular file is emptied only once both are held. An existing file
// that is a frequency file (its name, or the name its symbolic links lead to,
// ends in ".frq", or it is one of the working directory's ".frq" entries) is
// refused before anything is written to it.
std::optional<Failure> OpenTableFile(const std::string& path, FileDescriptor& file);

}  // namespace frq
