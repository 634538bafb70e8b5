#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvoly {
namespace {

struct SplitCase {
  std::string name;
  std::string content;
  std::vector<std::string> arguments;
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, GivesEachArgumentWhole) {
  EXPECT_EQ(split_command_line(GetParam().content), GetParam().arguments);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Forms, SplitCommandLine,
    ::testing::Values(
        SplitCase{"Nothing", ""s, {}},
        SplitCase{"ExecutableOnly", "/usr/bin/brenvoly-remote\0"s, {"/usr/bin/brenvoly-remote"}},
        SplitCase{
            "SeveralArguments", "/usr/bin/x\0--host-background\0-v\0"s, {"/usr/bin/x", "--host-background", "-v"}},
        SplitCase{"EmptyArgumentIsKept", "/usr/bin/x\0\0--host-background\0"s, {"/usr/bin/x", "", "--host-background"}},
        SplitCase{
            "BlanksStayInsideAnArgument", "/usr/bin/x\0--host-background \0"s, {"/usr/bin/x", "--host-background "}},
        SplitCase{"MissingFinalNul", "/usr/bin/x\0--host-background"s, {"/usr/bin/x", "--host-background"}}),
    [](const auto& info) { return info.param.name; });

TEST(ProcessCommandLine, StartsWithThisExecutable) {
  const auto arguments = process_command_line();
  ASSERT_FALSE(arguments.empty());
  EXPECT_NE(arguments.front().find("test_lib"), std::string::npos) << arguments.front();
}

}  // namespace
}  // namespace brenvoly
