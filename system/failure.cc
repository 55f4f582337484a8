#include "system/failure.h"

#include "system/descriptors.h"

namespace frq {

std::string ReasonText(const Failure& failure) {
  switch (failure.refusal) {
    case Refusal::NotRegularFile:
      return "Not a regular file";
    case Refusal::FrequencyFile:
      return "it is a frequency file";
    case Refusal::None:
      break;
  }
  return ErrorText(failure.error);
}

}  // namespace frq
