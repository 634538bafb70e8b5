#include "commands/argument_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace brenvoly {
namespace {

using nlohmann::json;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// {"stage":"x","details":[[...]]} with `levels` arrays under details.
std::string deep_details(std::size_t levels) {
  return R"({"stage":"x","details":)" + repeat("[", levels) + repeat("]", levels) + R"(,"after":1})";
}

const std::string too_deep = "arrays and objects nested more than 127 levels deep";

TEST(ArgumentText, IsParsedWhenWithinTheBounds) {
  const auto arguments = read_argument_text("remote_runtime_diagnostic", R"({"stage":"x","details":{"n":[1,2]}})");
  ASSERT_TRUE(arguments) << arguments.error();
  EXPECT_EQ(*arguments, json::parse(R"({"stage":"x","details":{"n":[1,2]}})"));
}

TEST(ArgumentText, NestingIsBoundedCountingTheArgumentObject) {
  // The argument object is the first of the 127 levels the strict reader takes.
  const auto at_the_bound = read_argument_text("remote_runtime_diagnostic", deep_details(126));
  ASSERT_TRUE(at_the_bound) << at_the_bound.error();

  const auto beyond = read_argument_text("remote_runtime_diagnostic", deep_details(127));
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error(), "invalid args `details` for command `remote_runtime_diagnostic`: " + too_deep);
}

TEST(ArgumentText, HundredThousandLevelsNameTheKeyTheyLieUnder) {
  const auto arguments = read_argument_text("remote_runtime_diagnostic", deep_details(100'000));
  ASSERT_FALSE(arguments);
  EXPECT_EQ(arguments.error(), "invalid args `details` for command `remote_runtime_diagnostic`: " + too_deep);

  const std::string objects = R"({"a":1,"options":)" + repeat(R"({"k":)", 100'000) + "1" + repeat("}", 100'000) + "}";
  const auto deep_objects = read_argument_text("plugin:webview|create_webview_window", objects);
  ASSERT_FALSE(deep_objects);
  EXPECT_EQ(deep_objects.error(), "invalid args `options` for command `plugin:webview|create_webview_window`: " + too_deep);
}

TEST(ArgumentText, DeepTextThatIsNoObjectIsRefusedWithoutAKey) {
  const auto arguments = read_argument_text("is_host_background", repeat("[", 100'000) + repeat("]", 100'000));
  ASSERT_FALSE(arguments);
  EXPECT_EQ(arguments.error(), "invalid args for command `is_host_background`: " + too_deep);
}

TEST(ArgumentText, SizeIsBounded) {
  const std::string prefix = R"({"stage":"x","details":")";
  const std::string suffix = R"("})";
  const std::string largest = prefix + repeat("x", max_argument_text_bytes - prefix.size() - suffix.size()) + suffix;
  ASSERT_EQ(largest.size(), max_argument_text_bytes);
  EXPECT_TRUE(read_argument_text("remote_runtime_diagnostic", largest));

  const std::string larger = prefix + "y" + largest.substr(prefix.size());
  const auto refused = read_argument_text("remote_runtime_diagnostic", larger);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "invalid args for command `remote_runtime_diagnostic`: the arguments are larger than 1048576 bytes");
}

TEST(ArgumentText, TextThatIsNotJsonIsRefused) {
  for (const std::string text : {"", "{", R"({"a":1}})", "[1,]", "{\"a\":\"\xff\"}"}) {
    SCOPED_TRACE(text);
    const auto arguments = read_argument_text("is_host_background", text);
    ASSERT_FALSE(arguments);
    EXPECT_EQ(arguments.error(), "invalid args for command `is_host_background`: the arguments are not JSON");
  }
}

}  // namespace
}  // namespace brenvoly
