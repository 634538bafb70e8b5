#include "commands/command_arguments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace brenvoly {
namespace {

using nlohmann::json;
using Type = ArgumentType;

// ---- values that resolve ----

struct ValueCase {
  std::string name;
  Type type;
  json arguments;
  ArgumentValue expected;
  friend void PrintTo(const ValueCase& c, std::ostream* out) { *out << c.name; }
};

class ArgumentResolves : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ArgumentResolves, ToItsValue) {
  const ValueCase& c = GetParam();
  const ArgumentSpec parameter{"value", c.type};
  const auto resolved = resolve_arguments("command", std::span(&parameter, 1), c.arguments);
  ASSERT_TRUE(resolved) << resolved.error();
  std::visit(
      [&](const auto& expected) { EXPECT_EQ(resolved->get<std::decay_t<decltype(expected)>>("value"), expected); },
      c.expected);
}

using OptionalText = std::optional<std::string>;
using OptionalU32 = std::optional<std::uint32_t>;
using Texts = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Types, ArgumentResolves,
    ::testing::Values(
        ValueCase{"Text", Type::text, {{"value", "abc"}}, std::string("abc")},
        ValueCase{"EmptyText", Type::text, {{"value", ""}}, std::string()},
        ValueCase{"OptionalTextMissing", Type::optional_text, json::object(), OptionalText()},
        ValueCase{"OptionalTextNull", Type::optional_text, {{"value", nullptr}}, OptionalText()},
        ValueCase{"OptionalTextPresent", Type::optional_text, {{"value", "s-1"}}, OptionalText("s-1")},
        ValueCase{"Flag", Type::flag, {{"value", false}}, false},
        ValueCase{"U32Zero", Type::u32, json::parse(R"({"value":0})"), std::uint32_t{0}},
        ValueCase{"U32Largest", Type::u32, json::parse(R"({"value":4294967295})"), std::uint32_t{4294967295}},
        ValueCase{"U32BuiltSigned", Type::u32, {{"value", 15}}, std::uint32_t{15}},
        ValueCase{"OptionalU32Missing", Type::optional_u32, json::object(), OptionalU32()},
        ValueCase{"OptionalU32Null", Type::optional_u32, {{"value", nullptr}}, OptionalU32()},
        ValueCase{"OptionalU32Present", Type::optional_u32, json::parse(R"({"value":30})"), OptionalU32(30)},
        ValueCase{"TextList",
                  Type::text_list,
                  {{"value", {"screen_view", "remote_input"}}},
                  Texts{"screen_view", "remote_input"}},
        ValueCase{"EmptyTextList", Type::text_list, {{"value", json::array()}}, Texts{}},
        ValueCase{"JsonValueNull", Type::json_value, {{"value", nullptr}}, json(nullptr)},
        ValueCase{"JsonValueNested", Type::json_value, {{"value", {{"a", {1, 2}}}}}, json{{"a", {1, 2}}}}),
    [](const auto& info) { return info.param.name; });

// ---- values that do not ----

struct FailureCase {
  std::string name;
  Type type;
  json arguments;
  std::string expected_reason;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class ArgumentFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ArgumentFails, NamingTheKeyAndTheCommand) {
  const FailureCase& c = GetParam();
  const ArgumentSpec parameter{"value", c.type};
  const auto resolved = resolve_arguments("command", std::span(&parameter, 1), c.arguments);
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error(), "invalid args `value` for command `command`: " + c.expected_reason);
}

INSTANTIATE_TEST_SUITE_P(
    Types, ArgumentFails,
    ::testing::Values(
        FailureCase{"TextMissing", Type::text, json::object(), "missing required key value"},
        FailureCase{"TextNull", Type::text, {{"value", nullptr}}, "expected a string, found null"},
        FailureCase{"TextNumber", Type::text, {{"value", 5}}, "expected a string, found 5"},
        FailureCase{"KeyInOtherCase", Type::text, {{"Value", "abc"}}, "missing required key value"},
        FailureCase{"ArgumentsNotAnObject", Type::text, json::array({"abc"}), "missing required key value"},
        FailureCase{"OptionalTextWrongType", Type::optional_text, {{"value", false}}, "expected a string, found false"},
        FailureCase{"FlagMissing", Type::flag, json::object(), "missing required key value"},
        FailureCase{"FlagAsText", Type::flag, {{"value", "true"}}, "expected a boolean, found a string"},
        FailureCase{"FlagAsNumber", Type::flag, {{"value", 1}}, "expected a boolean, found 1"},
        FailureCase{"U32TooLarge", Type::u32, json::parse(R"({"value":4294967296})"),
                    "expected an unsigned 32-bit integer, found 4294967296"},
        FailureCase{"U32Negative", Type::u32, json::parse(R"({"value":-1})"),
                    "expected an unsigned 32-bit integer, found -1"},
        FailureCase{"U32Fraction", Type::u32, json::parse(R"({"value":12.5})"),
                    "expected an unsigned 32-bit integer, found 12.5"},
        FailureCase{"U32WrittenWithFraction", Type::u32, json::parse(R"({"value":15.0})"),
                    "expected an unsigned 32-bit integer, found 15.0"},
        FailureCase{"U32AsText", Type::u32, {{"value", "15"}}, "expected an unsigned 32-bit integer, found a string"},
        FailureCase{"OptionalU32Negative", Type::optional_u32, json::parse(R"({"value":-3})"),
                    "expected an unsigned 32-bit integer, found -3"},
        FailureCase{"TextListNotAList",
                    Type::text_list,
                    {{"value", "screen_view"}},
                    "expected a list of strings, found a string"},
        FailureCase{"TextListWithANumber",
                    Type::text_list,
                    {{"value", {"screen_view", 2}}},
                    "expected a list of strings with only strings, found 2"},
        FailureCase{"TextListNull", Type::text_list, {{"value", nullptr}}, "expected a list of strings, found null"},
        FailureCase{"JsonValueMissing", Type::json_value, json::object(), "missing required key value"},
        FailureCase{"SettingsMissing", Type::remote_settings, json::object(), "missing required key value"},
        FailureCase{"SignalingMessageNotAnObject",
                    Type::signaling_message,
                    {{"value", "offer"}},
                    "invalid type: string \"offer\", expected struct SignalingMessage"},
        FailureCase{"SignalingMessageShortArray",
                    Type::signaling_message,
                    {{"value", json::array({"offer"})}},
                    "invalid length 1, expected struct SignalingMessage with 3 elements"},
        FailureCase{"SignalingMessageLongArray",
                    Type::signaling_message,
                    {{"value", {"offer", "s-1", nullptr, 4}}},
                    "invalid length 4, expected fewer elements in array"},
        FailureCase{"SignalingMessageWithoutSession",
                    Type::signaling_message,
                    {{"value", {{"type", "offer"}}}},
                    "missing field `session_id`"},
        FailureCase{"ConnectionRequestNull",
                    Type::connection_request,
                    {{"value", nullptr}},
                    "invalid type: null, expected struct ConnectionRequest"}),
    [](const auto& info) { return info.param.name; });

TEST(ArgumentSettings, AreReadByTheSettingsRules) {
  const ArgumentSpec parameter{"settings", Type::remote_settings};
  RemoteSettings sent;
  sent.keepRunningWhenClosed = false;
  sent.theme = ThemePreference::light;

  const auto resolved = resolve_arguments("remote_settings_update", std::span(&parameter, 1),
                                          {{"settings", json::parse(remote_settings_to_json(sent))}});
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(resolved->get<RemoteSettings>("settings"), sent);

  const auto refused = resolve_arguments("remote_settings_update", std::span(&parameter, 1), {{"settings", "dark"}});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("invalid args `settings` for command `remote_settings_update`: "))
      << refused.error();
}

TEST(Arguments, TheFirstFailureInDeclaredOrderIsReported) {
  const std::vector<ArgumentSpec> parameters{
      {"sessionId", Type::text}, {"monitorId", Type::text}, {"targetFps", Type::optional_u32}};
  const auto resolved = resolve_arguments("desktop_capture_start", parameters, {{"targetFps", -1}});
  ASSERT_FALSE(resolved);
  EXPECT_EQ(resolved.error(),
            "invalid args `sessionId` for command `desktop_capture_start`: missing required key sessionId");
}

}  // namespace
}  // namespace brenvoly
