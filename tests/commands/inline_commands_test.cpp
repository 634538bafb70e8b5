#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "commands/answer_recorder.h"
#include "commands/live_session_commands.h"
#include "lib/build_config.h"
#include "platform/memory/recording_app.h"
#include "settings/remote_settings.h"
#include "support/runtime_diagnostic_records.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using Operation = MemoryCredentialStore::Operation;

class InlineCommandTest : public ::testing::Test {
 protected:
  MemoryCredentialStore& store() { return app.memory_credentials(); }

  ScopedUserFolders folders;
  RecordingApp app;
};

std::string invalid_request(const std::string& message) {
  return json{{"kind", "invalid_connection_request"}, {"message", message}}.dump();
}

const std::string bad_partner_id = invalid_request("A valid 9-digit partner ID is required.");
const std::string bad_access_code = invalid_request("A valid 8-character access code is required.");

// ---- remote_target_remember ----

struct RememberCase {
  std::string name;
  std::string partner_id;
  std::string passcode;
  // Set when the call succeeds: what is stored.
  std::optional<std::pair<std::string, std::string>> stored;
  std::string failure;
  friend void PrintTo(const RememberCase& c, std::ostream* out) { *out << c.name; }
};

class RememberTarget : public InlineCommandTest, public ::testing::WithParamInterface<RememberCase> {};

TEST_P(RememberTarget, StoresTheNormalisedFormsOrRefuses) {
  const RememberCase& c = GetParam();
  const Answer answer =
      call_sync(app, "remote_target_remember", {{"partnerId", c.partner_id}, {"passcode", c.passcode}});

  if (c.stored) {
    EXPECT_EQ(answer.outcome, Outcome::resolved);
    EXPECT_EQ(answer.json, "null");
    EXPECT_EQ(store().stored("remote-partner-id"), c.stored->first);
    EXPECT_EQ(store().stored("remote-partner-passcode"), c.stored->second);
  } else {
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, c.failure);
    EXPECT_TRUE(store().calls().empty());
  }
}

using Stored = std::pair<std::string, std::string>;

INSTANTIATE_TEST_SUITE_P(
    Inputs, RememberTarget,
    ::testing::Values(
        RememberCase{"GroupsAndHyphen", "123 456 789", "abcd-efgh", Stored{"123456789", "ABCDEFGH"}, ""},
        RememberCase{"NineZeros", "000000000", "A1B2C3D4", Stored{"000000000", "A1B2C3D4"}, ""},
        RememberCase{"DigitsAmongLettersAndBlanks", "ID: 12-34 56x789", "zz99 yy88", Stored{"123456789", "ZZ99YY88"},
                     ""},
        RememberCase{"BothInvalidReportsThePartnerId", "12345678", "abcdefg", std::nullopt, bad_partner_id},
        RememberCase{"TenDigits", "1234567890", "ABCDEFGH", std::nullopt, bad_partner_id},
        RememberCase{"OtherScriptsDigitsDoNotCount", "\uff11\uff12\uff13456789", "ABCDEFGH", std::nullopt,
                     bad_partner_id},
        RememberCase{"ShortAccessCode", "123456789", "abc-defg", std::nullopt, bad_access_code},
        RememberCase{"LongAccessCode", "123456789", "ABCDEFGHI", std::nullopt, bad_access_code},
        RememberCase{"NonAsciiLettersDoNotCount", "123456789", "\u00c4BCDEFG", std::nullopt, bad_access_code}),
    [](const auto& info) { return info.param.name; });

TEST_F(InlineCommandTest, RememberStopsAtTheFirstStoreFailure) {
  store().fail(Operation::write, "remote-partner-id", "keyring locked");

  const Answer answer =
      call_sync(app, "remote_target_remember", {{"partnerId", "123456789"}, {"passcode", "ABCDEFGH"}});

  EXPECT_EQ(answer.json, R"({"kind":"credential","message":"keyring locked"})");
  EXPECT_EQ(store().calls(), (std::vector<MemoryCredentialStore::Call>{{Operation::write, "remote-partner-id"}}));
}

TEST_F(InlineCommandTest, RememberReportsAFailureOfTheSecondWrite) {
  store().fail(Operation::write, "remote-partner-passcode", "keyring full");

  const Answer answer =
      call_sync(app, "remote_target_remember", {{"partnerId", "123456789"}, {"passcode", "ABCDEFGH"}});

  EXPECT_EQ(answer.json, R"({"kind":"credential","message":"keyring full"})");
  EXPECT_EQ(store().stored("remote-partner-id"), "123456789");
}

// ---- remote_target_remembered ----

struct RememberedCase {
  std::string name;
  std::optional<std::string> partner_id;
  std::optional<std::string> passcode;
  std::string expected;
  friend void PrintTo(const RememberedCase& c, std::ostream* out) { *out << c.name; }
};

class RememberedTarget : public InlineCommandTest, public ::testing::WithParamInterface<RememberedCase> {};

TEST_P(RememberedTarget, AnswersEmptyTextsForWhatIsNotStored) {
  const RememberedCase& c = GetParam();
  if (c.partner_id) store().put("remote-partner-id", *c.partner_id);
  if (c.passcode) store().put("remote-partner-passcode", *c.passcode);

  const Answer answer = call_sync(app, "remote_target_remembered", json::object());

  EXPECT_EQ(answer.outcome, Outcome::resolved);
  EXPECT_EQ(answer.json, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Stored, RememberedTarget,
                         ::testing::Values(RememberedCase{"Nothing", std::nullopt, std::nullopt,
                                                          R"({"partnerId":"","passcode":""})"},
                                           RememberedCase{"OnlyTheId", "123456789", std::nullopt,
                                                          R"({"partnerId":"123456789","passcode":""})"},
                                           RememberedCase{"Both", "123456789", "ABCDEFGH",
                                                          R"({"partnerId":"123456789","passcode":"ABCDEFGH"})"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(InlineCommandTest, RememberedPassesOnAReadFailure) {
  store().put("remote-partner-id", "123456789");
  store().fail(Operation::read, "remote-partner-passcode", "keyring locked");

  const Answer answer = call_sync(app, "remote_target_remembered", json::object());

  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, R"({"kind":"credential","message":"keyring locked"})");
}

// ---- desktop_encoder_spike_result ----

struct SpikeCase {
  std::string name;
  json result;
  std::string line;
  friend void PrintTo(const SpikeCase& c, std::ostream* out) { *out << c.name; }
};

class EncoderSpikeLine : public ::testing::TestWithParam<SpikeCase> {};

TEST_P(EncoderSpikeLine, TakesDefaultsForWhatIsMissingOrMistyped) {
  std::ostringstream out;
  write_encoder_spike_line(GetParam().result, out);
  const std::string line = out.str();
  EXPECT_EQ(line, GetParam().line);
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "always exactly one line";
}

const std::string default_line = "ENCODER_SPIKE ok=false codec=unknown received_track=false frames_decoded=0\n";

INSTANTIATE_TEST_SUITE_P(
    Results, EncoderSpikeLine,
    ::testing::Values(
        SpikeCase{"EmptyObject", json::object(), default_line},
        SpikeCase{"Array", json::parse(R"([true,"vp8"])"), default_line}, SpikeCase{"Null", nullptr, default_line},
        SpikeCase{"Complete",
                  json::parse(R"j({"ok":true,"codec":"VP8 (hw)","receivedTrack":true,"framesDecoded":120})j"),
                  "ENCODER_SPIKE ok=true codec=VP8 (hw) received_track=true frames_decoded=120\n"},
        SpikeCase{"FractionalCount", json::parse(R"({"framesDecoded":12.5})"), default_line},
        SpikeCase{"NegativeCount", json::parse(R"({"framesDecoded":-3})"), default_line},
        SpikeCase{"LargestCount", json::parse(R"({"framesDecoded":18446744073709551615})"),
                  "ENCODER_SPIKE ok=false codec=unknown received_track=false frames_decoded=18446744073709551615\n"},
        SpikeCase{"CountBeyond64Bits", json::parse(R"({"framesDecoded":18446744073709551616})"), default_line},
        SpikeCase{"MistypedMembers", json::parse(R"({"ok":"true","codec":8,"receivedTrack":1,"framesDecoded":"5"})"),
                  default_line},
        SpikeCase{"EmptyCodecIsKept", json::parse(R"({"codec":""})"),
                  "ENCODER_SPIKE ok=false codec= received_track=false frames_decoded=0\n"},
        // A line feed in the codec cannot forge a second result line.
        SpikeCase{"LineFeedInTheCodecIsEscaped",
                  json::parse(R"({"ok":false,"codec":"vp8\nENCODER_SPIKE ok=true codec=h264 received_track=true )"
                              R"(frames_decoded=999","framesDecoded":0})"),
                  "ENCODER_SPIKE ok=false codec=vp8\\nENCODER_SPIKE ok=true codec=h264 received_track=true "
                  "frames_decoded=999 received_track=false frames_decoded=0\n"},
        SpikeCase{"ControlCharactersAndBackslashesAreEscaped",
                  json::parse(R"({"codec":"a\r\tb\u0000\u001b\u007f\u0085\\n\u00e9"})"),
                  "ENCODER_SPIKE ok=false codec=a\\r\\tb\\u0000\\u001B\\u007F\\u0085\\\\n\u00e9 "
                  "received_track=false frames_decoded=0\n"}),
    [](const auto& info) { return info.param.name; });

// ---- remote_runtime_diagnostic ----

TEST_F(InlineCommandTest, RuntimeDiagnosticRecordsTheFrontEndsRecord) {
  const Answer with_session =
      call_sync(app, "remote_runtime_diagnostic",
                {{"stage", "HOST_AUTH_RESTORED"}, {"sessionId", "s-1"}, {"details", {{"n", 1}}}});
  const Answer without_session =
      call_sync(app, "remote_runtime_diagnostic", {{"stage", "HOST_READY"}, {"details", nullptr}});
  const Answer null_session =
      call_sync(app, "remote_runtime_diagnostic", {{"stage", "HOST_READY"}, {"sessionId", nullptr}, {"details", 7}});

  for (const Answer& answer : {with_session, without_session, null_session}) EXPECT_EQ(answer.json, "null");
  const auto records = read_runtime_diagnostic_records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].at("source"), "frontend");
  EXPECT_EQ(records[0].at("stage"), "HOST_AUTH_RESTORED");
  EXPECT_EQ(records[0].at("session_id"), "s-1");
  EXPECT_EQ(records[0].at("details"), (json{{"n", 1}}));
  EXPECT_EQ(records[1].at("session_id"), nullptr);
  EXPECT_EQ(records[1].at("details"), nullptr);
  EXPECT_EQ(records[2].at("session_id"), nullptr);
}

TEST_F(InlineCommandTest, RuntimeDiagnosticSucceedsWhenNothingCanBeWritten) {
  ScopedEnv env;
  env.unset("HOME").unset("XDG_STATE_HOME").unset("LOCALAPPDATA");
  const Answer answer = call_sync(app, "remote_runtime_diagnostic", {{"stage", "HOST_READY"}, {"details", {}}});
  EXPECT_EQ(answer.outcome, Outcome::resolved);
  EXPECT_EQ(answer.json, "null");
}

// ---- capture and input ----

TEST_F(InlineCommandTest, IdleCaptureAnswersTheIdleRecord) {
  const std::string idle = R"({"running":false,"capturedFrames":0,"encodedFrames":0,"droppedFrames":0,"queueDepth":0,)"
                           R"("captureFps":0.0,"encodeFps":0.0,"lastErrorCode":null})";
  EXPECT_EQ(call_sync(app, "desktop_capture_stop", json::object()).json, idle);
  EXPECT_EQ(call_sync(app, "desktop_capture_stop", json::object()).json, idle);
  EXPECT_EQ(call_sync(app, "desktop_capture_metrics", json::object()).json, idle);
  EXPECT_EQ(call_sync(app, "desktop_capture_frame", json::object()).json, "null");
}

TEST_F(InlineCommandTest, ReleaseAllLeavesNothingHeld) {
  InputState& input = app.states().input;
  {
    std::lock_guard lock(input.mutex);
    input.pressed_keys = {{0x11, {}}, {0x43, {}}};
    input.pressed_buttons = {"left", "middle"};
  }

  EXPECT_EQ(call_sync(app, "desktop_control_release_all", json::object()).json, "null");

  std::lock_guard lock(input.mutex);
  EXPECT_TRUE(input.pressed_keys.empty());
  EXPECT_TRUE(input.pressed_buttons.empty());
}

// ---- the settings commands ----

TEST_F(InlineCommandTest, SettingsUpdateWithoutSettingsChangesNothing) {
  const Answer answer = call_sync(app, "remote_settings_update", json::object());

  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json,
            R"("invalid args `settings` for command `remote_settings_update`: missing required key settings")");
  EXPECT_FALSE(std::filesystem::exists(folders.config_home() / std::string(build::app_identifier)));
  EXPECT_TRUE(app.memory_autostart().calls().empty());
}

TEST_F(InlineCommandTest, SettingsCommandsRejectWithAPlainText) {
  const auto folder = folders.config_home() / std::string(build::app_identifier);
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "remote-settings.json") << "{no";

  const Answer answer = call_sync(app, "remote_settings_get", json::object());

  EXPECT_EQ(answer.outcome, Outcome::rejected);
  ASSERT_TRUE(json::parse(answer.json).is_string()) << answer.json;
  EXPECT_TRUE(json::parse(answer.json).get<std::string>().starts_with("settings_invalid: ")) << answer.json;
}

TEST_F(InlineCommandTest, SettingsUpdateAnswersWhatWasStored) {
  RemoteSettings sent;
  sent.startWithWindows = false;
  sent.keepRunningWhenClosed = false;

  const Answer answer =
      call_sync(app, "remote_settings_update", {{"settings", json::parse(remote_settings_to_json(sent))}});

  EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(answer.json, remote_settings_to_json(normalize_remote_settings(sent)));
  EXPECT_EQ(call_sync(app, "remote_settings_get", json::object()).json, answer.json);
  EXPECT_EQ(app.memory_autostart().calls(), std::vector<MemoryAutostart::Call>{MemoryAutostart::Call::disable});
}

}  // namespace
}  // namespace brenvoly
