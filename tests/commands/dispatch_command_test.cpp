#include "commands/dispatch_command.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "commands/answer_recorder.h"
#include "platform/memory/recording_app.h"
#include "settings/remote_settings.h"
#include "support/nested_json.h"
#include "support/runtime_diagnostic_records.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using namespace std::string_literals;

class DispatchTest : public ::testing::Test {
 protected:
  ScopedUserFolders folders;
  RecordingApp app;
};

// ---- selecting the command ----

struct NameCase {
  std::string test_name;
  std::string command;
  bool known;
  friend void PrintTo(const NameCase& c, std::ostream* out) { *out << c.test_name; }
};

class CommandName : public DispatchTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CommandName, IsMatchedExactly) {
  AnswerRecorder recorder;
  EXPECT_EQ(dispatch_command(app, recorder.call(GetParam().command, json::object())), GetParam().known);
  if (GetParam().known) {
    EXPECT_TRUE(recorder.wait_for_answer().has_value());
  } else {
    // The framework answers an unknown name itself.
    EXPECT_TRUE(recorder.answers().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandName,
    ::testing::Values(NameCase{"Exact", "auth_login", true}, NameCase{"UpperCaseFirstLetter", "Auth_login", false},
                      NameCase{"AllUpperCase", "AUTH_LOGIN", false}, NameCase{"TrailingBlank", "auth_login ", false},
                      NameCase{"LeadingBlank", " auth_login", false}, NameCase{"CutShort", "auth_log", false},
                      NameCase{"Longer", "auth_logins", false}, NameCase{"TrailingNul", "auth_login\0"s, false},
                      NameCase{"HyphenForUnderscore", "auth-login", false}, NameCase{"Empty", "", false}),
    [](const auto& info) { return info.param.test_name; });

// ---- every command, with the arguments the front end sends ----

struct CommandCase {
  std::string name;
  bool sync;
  json arguments = json::object();
  friend void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }
};

class EveryCommand : public DispatchTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(EveryCommand, TakesItsArgumentsAndAnswersInItsMode) {
  const CommandCase& c = GetParam();
  AnswerRecorder recorder;
  ASSERT_TRUE(dispatch_command(app, recorder.call(c.name, c.arguments)));

  if (c.sync) {
    const auto answers = recorder.answers();
    ASSERT_EQ(answers.size(), 1u) << "a synchronous command is answered before dispatch returns";
    EXPECT_EQ(answers[0].thread, std::this_thread::get_id());
    EXPECT_EQ(answers[0].outcome, Outcome::resolved) << answers[0].json;
  } else {
    const auto answer = recorder.wait_for_answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_NE(answer->thread, std::this_thread::get_id());
  }
}

const json settings = json::parse(remote_settings_to_json(RemoteSettings{}));

INSTANTIATE_TEST_SUITE_P(
    Commands, EveryCommand,
    ::testing::Values(
        CommandCase{"is_host_background", true}, CommandCase{"host_lifecycle_polling_allowed", true},
        CommandCase{"get_local_device_info", true}, CommandCase{"remote_settings_get", true},
        CommandCase{"remote_settings_update", true, {{"settings", settings}}},
        CommandCase{"remote_runtime_diagnostic", true, {{"stage", "HOST_AUTH_RESTORED"}, {"details", json::object()}}},
        CommandCase{"desktop_capture_frame", true}, CommandCase{"desktop_capture_stop", true},
        CommandCase{"desktop_capture_metrics", true}, CommandCase{"desktop_control_release_all", true},
        CommandCase{"desktop_encoder_spike_result", true, {{"result", {{"ok", true}, {"codec", "vp8"}}}}},
        CommandCase{"remote_target_remember", true, {{"partnerId", "123456789"}, {"passcode", "ABCDEFGH"}}},
        CommandCase{"remote_target_remembered", true},
        CommandCase{"auth_signup",
                    false,
                    {{"firstName", "Ada"}, {"lastName", "Byron"}, {"email", "ada@example.test"}, {"password", "pw"}}},
        CommandCase{"auth_login", false, {{"email", "ada@example.test"}, {"password", "pw"}}},
        CommandCase{"auth_logout", false}, CommandCase{"auth_restore", false}, CommandCase{"auth_snapshot", false},
        CommandCase{"auth_recover_device", false}, CommandCase{"get_registered_device_info", false},
        CommandCase{"remote_recovery_revoke_sessions", false, {{"publicDeviceId", "dev-1"}}},
        CommandCase{"remote_signaling_start", false, {{"sessionId", "s-1"}}},
        CommandCase{"remote_signaling_send",
                    false,
                    {{"message", {{"type", "offer"}, {"session_id", "s-1"}, {"payload", json::object()}}}}},
        CommandCase{"remote_signaling_receive", false}, CommandCase{"remote_signaling_stop", false},
        CommandCase{"remote_signaling_snapshot", false}, CommandCase{"desktop_monitors", false},
        CommandCase{"desktop_capture_start", false, {{"sessionId", "s-1"}, {"monitorId", "m-1"}, {"targetFps", 15}}},
        CommandCase{"desktop_control_input", false, {{"sessionId", "s-1"}, {"event", {{"kind", "release_all"}}}}},
        CommandCase{"remote_devices", false}, CommandCase{"remote_lookup", false, {{"publicDeviceId", "123456789"}}},
        CommandCase{"remote_heartbeat", false}, CommandCase{"remote_passcode_status", false},
        CommandCase{"remote_passcode_generate", false, {{"refresh", true}}},
        CommandCase{"remote_passcode_revoke", false}, CommandCase{"remote_requests", false, {{"incoming", true}}},
        CommandCase{"remote_request_create",
                    false,
                    {{"targetPublicDeviceId", "123456789"},
                     {"passcode", "ABCD-EFGH"},
                     {"requestedMode", "control"},
                     {"requestedPermissions", {"screen_view", "remote_input"}}}},
        CommandCase{"remote_request_approve",
                    false,
                    {{"requestId", "r-1"},
                     {"grantedPermissions", {"screen_view"}},
                     {"assessmentMode", nullptr},
                     {"studentConsent", false}}},
        CommandCase{"remote_request_action", false, {{"requestId", "r-1"}, {"action", "decline"}}},
        CommandCase{"remote_sessions", false},
        CommandCase{"remote_session_disconnect", false, {{"sessionId", "s-1"}, {"endReason", "host_ended"}}},
        CommandCase{"remote_sessions_revoke_all", false},
        CommandCase{"request_connection",
                    false,
                    {{"request", {{"partnerId", "123456789"}, {"connectionType", "remote_control"}}}}},
        CommandCase{"cancel_connection_request", false}, CommandCase{"connection_snapshot", false}),
    [](const auto& info) { return info.param.name; });

// ---- argument failures reach the caller as the framework's text ----

TEST_F(DispatchTest, SyncArgumentFailureRejectsBeforeTheBodyRuns) {
  const Answer answer = call_sync(app, "remote_runtime_diagnostic", {{"stage", "HOST_AUTH_RESTORED"}});
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json,
            R"("invalid args `details` for command `remote_runtime_diagnostic`: missing required key details")");
  EXPECT_TRUE(read_runtime_diagnostic_records().empty());
}

TEST_F(DispatchTest, AsyncArgumentFailureIsAnsweredOnceFromTheRuntime) {
  AnswerRecorder recorder;
  ASSERT_TRUE(dispatch_command(app, recorder.call("auth_login", {{"email", "ada@example.test"}})));

  const auto answer = recorder.wait_for_answer();
  ASSERT_TRUE(answer.has_value());
  EXPECT_NE(answer->thread, std::this_thread::get_id());
  EXPECT_EQ(answer->outcome, Outcome::rejected);
  EXPECT_EQ(answer->json, R"("invalid args `password` for command `auth_login`: missing required key password")");
  EXPECT_EQ(recorder.answers().size(), 1u);
}

// ---- argument values nested too deep for the program to copy, walk or write
// ----

json diagnostic_arguments(json details) {
  json arguments = json::object();
  arguments["stage"] = "HOST_READY";
  arguments["details"] = std::move(details);
  return arguments;
}

const std::string too_deep_details = R"("invalid args `details` for command `remote_runtime_diagnostic`: )"
                                     R"(arrays and objects nested more than 127 levels deep")";

TEST_F(DispatchTest, ArgumentNestedAHundredThousandLevelsIsRefusedAsAnArgumentError) {
  const Answer answer = call_sync(app, "remote_runtime_diagnostic", diagnostic_arguments(nested_arrays(100'000)));
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, too_deep_details);
  EXPECT_TRUE(read_runtime_diagnostic_records().empty());
}

TEST_F(DispatchTest, NestingIsCountedFromTheArgumentObject) {
  // With the argument object, 127 levels are taken and 128 refused, as by the
  // strict reader.
  EXPECT_EQ(call_sync(app, "remote_runtime_diagnostic", diagnostic_arguments(nested_arrays(126))).json, "null");
  EXPECT_EQ(call_sync(app, "remote_runtime_diagnostic", diagnostic_arguments(nested_arrays(127))).json,
            too_deep_details);
  EXPECT_EQ(read_runtime_diagnostic_records().size(), 1u);
}

TEST_F(DispatchTest, AsyncArgumentNestedTooDeepIsRefusedFromTheRuntime) {
  AnswerRecorder recorder;
  json arguments = json::object();
  arguments["message"] = json::object();
  arguments["message"]["payload"] = nested_arrays(100'000);
  ASSERT_TRUE(dispatch_command(app, recorder.call("remote_signaling_send", std::move(arguments))));

  const auto answer = recorder.wait_for_answer();
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->outcome, Outcome::rejected);
  EXPECT_EQ(answer->json, R"("invalid args `message` for command `remote_signaling_send`: )"
                          R"(arrays and objects nested more than 127 levels deep")");
}

TEST_F(DispatchTest, DeepValueUnderAKeyTheCommandDoesNotDeclareIsLeftAlone) {
  json arguments = json::object();
  arguments["unused"] = nested_arrays(100'000);
  EXPECT_EQ(call_sync(app, "is_host_background", std::move(arguments)).outcome, Outcome::resolved);
}

TEST(CommandReply, DeliversOnlyTheFirstAnswer) {
  AnswerRecorder recorder;
  const CommandCall call = recorder.call("auth_login", json::object());
  const CommandReply copy = call.reply;

  call.reply.resolve("1");
  copy.reject("2");
  call.reply.resolve("3");

  const auto answers = recorder.answers();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].outcome, Outcome::resolved);
  EXPECT_EQ(answers[0].json, "1");
}

}  // namespace
}  // namespace brenvoly
