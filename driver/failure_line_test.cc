/*
 * Checks FailureLine against one case per attempt kind. The cases include refusals and names whose
 * control bytes must come out visible.
 */
#include "driver/failure_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace frq {
namespace {

TEST(FailureLine, PhrasesEachAttemptWithThePrintableName) {
  struct Case {
    Failure failure;
    const char* line;
  };
  // A table path that leads to a frequency file under another name. That name holds a newline,
  // which must print as \n.
  Failure behind(Attempt::GuardOutput, "t.txt", 0, Refusal::FrequencyFile);
  behind.other = "a\n.frq";
  // Refusal cases pass 0 as the errno and take their reason from the refusal. The others expect
  // the system's text for their errno.
  const Case cases[] = {
      {{Attempt::ListDirectory, ".", EACCES},
       "Error: cannot list the working directory: Permission denied"},
      {{Attempt::OpenInput, "sub.frq", EISDIR}, "Error: cannot open sub.frq: Is a directory"},
      {{Attempt::OpenInput, "fifo\x1b.frq", 0, Refusal::NotRegularFile},
       "Error: cannot open fifo\\e.frq: Not a regular file"},
      {{Attempt::LockInput, "a.frq", EAGAIN},
       "Error: cannot lock a.frq: Resource temporarily unavailable"},
      {{Attempt::CreateOutput, "gone/t.txt", ENOENT},
       "Error: cannot create table gone/t.txt: No such file or directory"},
      {{Attempt::GuardOutput, "data.frq", 0, Refusal::FrequencyFile},
       "Error: cannot use data.frq as the table: it is a frequency file and is left as it is"},
      {behind,
       "Error: cannot use t.txt as the table: it is the frequency file a\\n.frq and is left as "
       "it is"},
      {{Attempt::LockOutput, "t.txt", EAGAIN},
       "Error: cannot lock table t.txt: Resource temporarily unavailable"},
      {{Attempt::TruncateOutput, "t.txt", EPERM},
       "Error: cannot truncate table t.txt: Operation not permitted"},
      {{Attempt::WriteOutput, "t.txt", ENOSPC},
       "Error: cannot write table t.txt: No space left on device"},
      {{Attempt::CloseOutput, "t.txt", EIO}, "Error: cannot close table t.txt: Input/output error"},
      {{Attempt::WriteStandardOutput, "", EPIPE},
       "Error: cannot write to standard output: Broken pipe"},
      {{Attempt::ReadStandardInput, "", EISDIR},
       "Error: cannot read standard input: Is a directory"},
  };
  for (const Case& c : cases) {
    // Tags a mismatch with its expected line, so the failing case stands out among the rest.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FailureLine(c.failure), c.line);
  }
}

}  // namespace
}  // namespace frq
