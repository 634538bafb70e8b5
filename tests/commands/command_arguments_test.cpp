#include "commands/command_arguments.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/nested_json.h"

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

// ---- depth and ownership ----

json arguments_with(std::string_view key, json value) {
  json arguments = json::object();
  arguments[std::string(key)] = std::move(value);
  return arguments;
}

struct DepthCase {
  std::string name;
  Type type;
  std::size_t levels;  // of the value, without the argument object
  bool taken;
  friend void PrintTo(const DepthCase& c, std::ostream* out) { *out << c.name; }
};

class ArgumentDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ArgumentDepth, IsBoundedCountingTheArgumentObject) {
  const DepthCase& c = GetParam();
  const ArgumentSpec parameter{"value", c.type};
  json value = nested_arrays(c.levels);
  if (c.type != Type::json_value) {
    json message = arguments_with("payload", std::move(value));
    message["type"] = "session_offer";
    message["session_id"] = "s-1";
    value = std::move(message);
  }
  const json kept = arguments_with("value", std::move(value));

  for (const bool handed_over : {false, true}) {
    SCOPED_TRACE(handed_over ? "handed over" : "kept by the caller");
    const auto resolved = handed_over ? resolve_arguments("command", std::span(&parameter, 1), json(kept))
                                      : resolve_arguments("command", std::span(&parameter, 1), kept);
    if (c.taken) {
      EXPECT_TRUE(resolved) << resolved.error();
    } else {
      ASSERT_FALSE(resolved);
      EXPECT_EQ(resolved.error(),
                "invalid args `value` for command `command`: arrays and objects nested more than 127 levels deep");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, ArgumentDepth,
    ::testing::Values(DepthCase{"JsonValueAtTheBound", Type::json_value, 126, true},
                      DepthCase{"JsonValueOneBeyond", Type::json_value, 127, false},
                      DepthCase{"RecordAtTheBound", Type::signaling_message, 125, true},
                      DepthCase{"RecordOneBeyond", Type::signaling_message, 126, false}),
    [](const auto& info) { return info.param.name; });

TEST(ArgumentDepth, HundredThousandLevelsAreRefusedWithoutCopyingThem) {
  const ArgumentSpec parameter{"details", Type::json_value};
  const json kept = arguments_with("details", nested_arrays(100'000));
  const auto from_kept = resolve_arguments("remote_runtime_diagnostic", std::span(&parameter, 1), kept);
  auto handed_over = arguments_with("details", nested_arrays(100'000));
  const auto from_handed_over =
      resolve_arguments("remote_runtime_diagnostic", std::span(&parameter, 1), std::move(handed_over));
  for (const auto* resolved : {&from_kept, &from_handed_over}) {
    ASSERT_FALSE(*resolved);
    EXPECT_EQ(resolved->error(), "invalid args `details` for command `remote_runtime_diagnostic`: "
                                 "arrays and objects nested more than 127 levels deep");
  }
}

TEST(ArgumentOwnership, ValuesAreMovedOutOfAnArgumentObjectHandedOver) {
  const std::vector<ArgumentSpec> parameters{{"details", Type::json_value}, {"names", Type::text_list}};
  json arguments = {{"details", {{"items", {1, 2, 3}}}}, {"names", {"a long name that is kept on the heap"}}};
  const json* first_item = &arguments["details"]["items"][0];
  const char* name_bytes = arguments["names"][0].get_ref<const std::string&>().data();

  auto resolved = resolve_arguments("command", parameters, std::move(arguments));
  ASSERT_TRUE(resolved) << resolved.error();
  EXPECT_EQ(&resolved->get<json>("details")["items"][0], first_item) << "the JSON value was copied";
  EXPECT_EQ(resolved->get<std::vector<std::string>>("names").at(0).data(), name_bytes) << "the text was copied";

  const json taken = resolved->take<json>("details");
  EXPECT_EQ(&taken["items"][0], first_item);
  EXPECT_TRUE(resolved->get<json>("details").is_null()) << "take leaves the moved-from value";
}

}  // namespace
}  // namespace brenvoly
