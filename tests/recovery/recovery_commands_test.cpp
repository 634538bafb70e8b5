#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "auth/auth_state.h"
#include "lib/secret_text.h"
#include "platform/memory/recording_app.h"
#include "recovery_service.h"
#include "support/awaited_command.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string tokens_body = R"({"access_token":"acc-2","refresh_token":"ref-2","token_type":"bearer"})";
const std::string device_out = R"({"public_device_id":"dev-new","device_name":"Desk","platform":"linux",)"
                               R"("platform_version":null,"app_version":"0.9.0","status":"active","trusted":true,)"
                               R"("presence":"online","last_seen_at":null,"revoked_at":null,)"
                               R"("created_at":"2026-01-01T00:00:00Z","updated_at":"2026-01-01T00:00:00Z"})";
const std::string recovery_answer =
    R"({"public_device_id":"dev-new","device_name":"Desk","platform":"linux","registration_secret":"sec-new",)"
    R"("status":"active","trusted":true,"presence":"online","created_at":"2026-01-01T00:00:00Z",)"
    R"("updated_at":"2026-01-01T00:00:00Z","recovered":true,"recovered_at":"2026-03-01T12:00:00Z",)"
    R"("device_fingerprint":"fp-1"})";

class RecoveryCommandTest : public ::testing::Test {
 protected:
  Answer call(const std::string& name, json arguments = json::object()) {
    return awaited_answer(app, name, std::move(arguments));
  }

  void sign_in_session() {
    DeviceInfo device;
    device.deviceId = "dev-old";
    store_session(app.states().auth, "old@example.com", device, SecretText(std::string("acc-1")));
  }

  RecoveryService service;
  RecordingApp app;
  MemoryCredentialStore& store = app.memory_credentials();
};

// ---- auth_recover_device ----

class RecoverDeviceCommandTest : public RecoveryCommandTest {
 protected:
  void SetUp() override {
    store.put("refresh-token", "ref-1");
    store.put("account-email", "user@example.com");
    store.put("device-id", "dev-old");
    store.put("registration-secret", "sec-old");
    store.put("device-fingerprint", "fp-1");
    service.on("auth/refresh", json_answer(200, tokens_body));
    service.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));
    service.on("remote/devices/recover", json_answer(200, recovery_answer));
    service.on("remote/devices/dev-new/heartbeat", json_answer(200, device_out));
    service.on("remote/passcodes/status", json_answer(200, R"({"active":false})"));
  }
};

TEST_F(RecoverDeviceCommandTest, SignsInAgainWithTheRecoveredDevice) {
  const Answer answer = call("auth_recover_device");

  ASSERT_EQ(answer.outcome, CommandReply::Outcome::resolved) << answer.json;
  const json snapshot = json::parse(answer.json);
  EXPECT_EQ(snapshot["authenticated"], true);
  EXPECT_EQ(snapshot["email"], "user@example.com");
  EXPECT_EQ(snapshot["device"]["deviceId"], "dev-new");
  EXPECT_EQ(store.stored("refresh-token"), "ref-2");
  EXPECT_EQ(service.requests().at(1).header("Authorization"), "Bearer acc-2");
  EXPECT_EQ(json::parse(write_auth_snapshot(read_auth_snapshot(app.states().auth))), snapshot);
}

TEST_F(RecoverDeviceCommandTest, MissingEmailSignsInWithAnEmptyOne) {
  ASSERT_TRUE(store.remove("account-email"));

  const Answer answer = call("auth_recover_device");

  ASSERT_EQ(answer.outcome, CommandReply::Outcome::resolved) << answer.json;
  EXPECT_EQ(json::parse(answer.json)["email"], "");
}

TEST_F(RecoverDeviceCommandTest, NothingSavedNeedsASignIn) {
  ASSERT_TRUE(store.remove("refresh-token"));

  const Answer answer = call("auth_recover_device");

  EXPECT_EQ(answer.outcome, CommandReply::Outcome::rejected);
  EXPECT_EQ(answer.json, R"({"kind":"authentication_required"})");
  EXPECT_THAT(service.requests(), IsEmpty());
}

TEST_F(RecoverDeviceCommandTest, RefusedRefreshTokenForgetsTheAccountButNotTheDevice) {
  sign_in_session();
  service.on("auth/refresh", json_answer(401, "{}"));

  const Answer answer = call("auth_recover_device");

  EXPECT_EQ(answer.json, R"({"kind":"session_expired"})");
  EXPECT_EQ(store.stored("refresh-token"), std::nullopt);
  EXPECT_EQ(store.stored("account-email"), std::nullopt);
  EXPECT_EQ(store.stored("device-id"), "dev-old");
  EXPECT_FALSE(read_auth_snapshot(app.states().auth).authenticated);
}

struct ExchangeOrRecoveryFailure {
  std::string name;
  std::string path;
  ScriptedResponse response;
  std::string message;
  std::string saved_refresh_token;
  friend void PrintTo(const ExchangeOrRecoveryFailure& row, std::ostream* out) { *out << row.name; }
};

class RecoverDeviceCommandFailure : public RecoverDeviceCommandTest,
                                    public ::testing::WithParamInterface<ExchangeOrRecoveryFailure> {};

TEST_P(RecoverDeviceCommandFailure, IsADeviceRegistrationFailureAndKeepsTheSession) {
  const auto& row = GetParam();
  sign_in_session();
  service.on(row.path, row.response);

  const Answer answer = call("auth_recover_device");

  EXPECT_EQ(answer.outcome, CommandReply::Outcome::rejected);
  EXPECT_EQ(json::parse(answer.json), (json{{"kind", "device_registration"}, {"message", row.message}}));
  EXPECT_EQ(store.stored("refresh-token"), row.saved_refresh_token);
  EXPECT_EQ(read_auth_snapshot(app.states().auth).email, "old@example.com");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecoverDeviceCommandFailure,
    ::testing::Values(
        ExchangeOrRecoveryFailure{"ServiceUnreachable",
                                  "auth/refresh",
                                  {.delivery = Delivery::reset},
                                  "Brenvoly could not reach the server. Check your connection and try again.",
                                  "ref-1"},
        ExchangeOrRecoveryFailure{"ExchangeRefused", "auth/refresh", json_answer(429, "{}"),
                                  "Too many attempts. Please wait and try again.", "ref-1"},
        ExchangeOrRecoveryFailure{"RecoveryFails", "remote/devices/dev-new/heartbeat", json_answer(500, "{}"),
                                  "The recovered device could not be verified with Brenvoly.\n"
                                  "RECOVERY_DIAGNOSTIC[heartbeat_verify/heartbeat_failed]",
                                  "ref-2"},
        ExchangeOrRecoveryFailure{"NoPreviousDevice", "remote/recovery/nonce",
                                  json_answer(404, R"({"detail":{"code":"device_recovery_unavailable"}})"),
                                  "The previous device could not be recovered for this account.", "ref-2"}),
    [](const auto& info) { return info.param.name; });

// ---- remote_recovery_revoke_sessions ----

class RevokeSessionsCommandTest : public RecoveryCommandTest {
 protected:
  void SetUp() override {
    sign_in_session();
    service.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));
    service.on("remote/recovery/revoke-sessions", json_answer(200, "{}"));
  }
};

TEST_F(RevokeSessionsCommandTest, AnswerWithoutMembersGivesTheEmptySummary) {
  const Answer answer = call("remote_recovery_revoke_sessions");

  ASSERT_EQ(answer.outcome, CommandReply::Outcome::resolved) << answer.json;
  EXPECT_EQ(answer.json, R"({"ended_session_ids":[],"cancelled_request_ids":[],"invalidated_signaling_ticket_count":0,)"
                         R"("revoked_access_code_count":0,"idempotent_replay":false})");
  EXPECT_EQ(service.requests().at(1).header("Authorization"), "Bearer acc-1");
  const auto lines = service.log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["outcome"], "succeeded");
  EXPECT_EQ(RecoveryService::events_of(lines[0]).back(),
            std::make_pair(std::string("recovery_complete"), std::string("success")));
}

TEST_F(RevokeSessionsCommandTest, DeviceIdIsSentUntrimmedUnlessBlank) {
  struct Row {
    json arguments;
    json body;
  };
  const Row rows[] = {
      {json::object(), {{"recovery_nonce", "nonce-7f3a"}}},
      {{{"publicDeviceId", nullptr}}, {{"recovery_nonce", "nonce-7f3a"}}},
      {{{"publicDeviceId", " \u3000"}}, {{"recovery_nonce", "nonce-7f3a"}}},
      {{{"publicDeviceId", " dev-9 "}}, {{"recovery_nonce", "nonce-7f3a"}, {"public_device_id", " dev-9 "}}},
  };
  for (const auto& row : rows) {
    RecoveryService fresh;
    fresh.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));
    fresh.on("remote/recovery/revoke-sessions", json_answer(200, "{}"));

    ASSERT_EQ(call("remote_recovery_revoke_sessions", row.arguments).outcome, CommandReply::Outcome::resolved);

    EXPECT_EQ(fresh.body_sent_to("remote/recovery/revoke-sessions"), row.body) << row.arguments;
  }
}

TEST_F(RevokeSessionsCommandTest, ServiceSummaryIsPassedOn) {
  const std::string summary =
      R"({"ended_session_ids":["s1","s2"],"cancelled_request_ids":["r1"],"invalidated_signaling_ticket_count":3,)"
      R"("revoked_access_code_count":4294967295,"idempotent_replay":true})";
  service.on("remote/recovery/revoke-sessions", json_answer(200, summary));

  EXPECT_EQ(call("remote_recovery_revoke_sessions").json, summary);
}

TEST_F(RevokeSessionsCommandTest, ExpiredNonceStopsBeforeTheRevocation) {
  service.on("remote/recovery/nonce",
             json_answer(200, R"({"recovery_nonce":"n","expires_at":"2020-01-01T00:00:00Z"})"));

  const Answer answer = call("remote_recovery_revoke_sessions");

  EXPECT_EQ(answer.outcome, CommandReply::Outcome::rejected);
  EXPECT_EQ(json::parse(answer.json), (json{{"kind", "device"},
                                            {"message",
                                             "Recovery authorization expired. Try again.\n"
                                             "RECOVERY_DIAGNOSTIC[nonce_validate/nonce_expired]"}}));
  EXPECT_THAT(service.paths(), ElementsAre("remote/recovery/nonce"));
}

TEST_F(RevokeSessionsCommandTest, UnrecoverableDeviceIsReportedWithoutALogLine) {
  service.on("remote/recovery/revoke-sessions",
             json_answer(404, R"({"detail":{"code":"device_recovery_unavailable"}})"));

  EXPECT_EQ(call("remote_recovery_revoke_sessions").json, R"({"kind":"device_recovery_unavailable"})");
  EXPECT_THAT(service.log_lines(), IsEmpty());
}

TEST_F(RevokeSessionsCommandTest, SignedOutUserGetsNothingSentOrLogged) {
  clear_session(app.states().auth);

  const Answer answer = call("remote_recovery_revoke_sessions");

  EXPECT_EQ(answer.json, R"({"kind":"authentication_required"})");
  EXPECT_THAT(service.requests(), IsEmpty());
  EXPECT_THAT(service.log_lines(), IsEmpty());
}

}  // namespace
}  // namespace brenvoly
