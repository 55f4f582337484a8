#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

TEST(ReadRequest, AnswersOnlyTheExactWordsAsFirstNonEmptyArgument) {
  struct Case {
    std::vector<std::string> arguments;
    EstimateRequest request;
  };
  const Case cases[] = {
      {{}, EstimateRequest::Run},
      {{""}, EstimateRequest::Run},
      {{"--help"}, EstimateRequest::Help},
      {{"-h"}, EstimateRequest::Help},
      {{"--version"}, EstimateRequest::Version},
      {{"", "", "--help"}, EstimateRequest::Help},
      {{"--version", "--help"}, EstimateRequest::Version},
      {{"--help", "table.txt"}, EstimateRequest::Help},
      // Table paths: only the first non-empty argument is looked at.
      {{"table.txt", "--help"}, EstimateRequest::Run},
      {{"./--help"}, EstimateRequest::Run},
      {{"--help "}, EstimateRequest::Run},
      {{" --help"}, EstimateRequest::Run},
      {{"--HELP"}, EstimateRequest::Run},
      {{"-help"}, EstimateRequest::Run},
      {{"--h"}, EstimateRequest::Run},
      {{"-H"}, EstimateRequest::Run},
      {{"--version=1"}, EstimateRequest::Run},
      {{"-v"}, EstimateRequest::Run},
      {{"--"}, EstimateRequest::Run},
      {{std::string("--help\0x", 8)}, EstimateRequest::Run},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += "\"" + argument + "\" ";
    SCOPED_TRACE("arguments: " + shown);
    EXPECT_EQ(ReadRequest(c.arguments), c.request);
  }
}

}  // namespace
}  // namespace frq
