/*
 * Builds the one error line that ends a run from a Failure. What phrases the attempt that failed
 * and names its path in printable form. Reason says why, adding wording for refusals to the text
 * ReasonText gives. FailureLine joins the two after "Error: ".
 */
#include "driver/failure_line.h"

#include "system/printable_name.h"

namespace frq {

namespace {

std::string What(const Failure& failure) {
  // The name is made printable even for attempts whose phrase names no path, such as listing the
  // directory or using the standard streams.
  const std::string name = PrintableName(failure.path);
  switch (failure.attempt) {
    case Attempt::ListDirectory:
      return "cannot list the working directory";
    case Attempt::OpenInput:
      return "cannot open " + name;
    case Attempt::LockInput:
      return "cannot lock " + name;
    case Attempt::ReadInput:
      return "cannot read " + name;
    case Attempt::CreateOutput:
      return "cannot create table " + name;
    case Attempt::GuardOutput:
      return "cannot use " + name + " as the table";
    case Attempt::LockOutput:
      return "cannot lock table " + name;
    case Attempt::TruncateOutput:
      return "cannot truncate table " + name;
    case Attempt::WriteOutput:
      return "cannot write table " + name;
    case Attempt::CloseOutput:
      return "cannot close table " + name;
    case Attempt::ReplaceOutput:
      return "cannot replace table " + name;
    case Attempt::WriteStandardOutput:
      return "cannot write to standard output";
    case Attempt::ReadStandardInput:
      return "cannot read standard input";
  }
  // Reached only when the attempt matches none of the cases above.
  return "cannot complete the run";
}

std::string Reason(const Failure& failure) {
  switch (failure.refusal) {
    case Refusal::FrequencyFile: {
      // An empty other means the refused path is itself the frequency file. Otherwise the path
      // leads to that other entry, which is shown printable too.
      const std::string what = failure.other.empty()
                                   ? "a frequency file"
                                   : "the frequency file " + PrintableName(failure.other);
      return "it is " + what + " and is left as it is";
    }
    case Refusal::Undecided:
      return ReasonText(failure) + ", so it is left as it is";
    default:
      break;
  }
  return ReasonText(failure);
}

}  // namespace

std::string FailureLine(const Failure& failure) {
  return "Error: " + What(failure) + ": " + Reason(failure);
}

}  // namespace frq
