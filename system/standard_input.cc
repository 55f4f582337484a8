#include "system/standard_input.h"

#include <sys/stat.h>

#include <optional>

#include "system/output_path.h"

namespace frq {

bool OutputIsStandardInputFile(const std::string& path) {
  struct stat input;
  if (::fstat(0, &input) != 0 || !S_ISREG(input.st_mode)) return false;
  OutputIdentity output;
  if (IdentifyOutput(path, output)) return false;
  return output.name.empty() && output.device == input.st_dev && output.inode == input.st_ino;
}

}  // namespace frq
