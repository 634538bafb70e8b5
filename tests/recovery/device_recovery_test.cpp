#include "recovery/device_recovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "auth/device_registration.h"
#include "lib/build_config.h"
#include "lib/local_device_info.h"
#include "platform/memory/memory_credential_store.h"
#include "recovery_service.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;
using Store = MemoryCredentialStore;
using Events = std::vector<std::pair<std::string, std::string>>;

constexpr const char* token = "access-tok";
const std::string unavailable_body = R"({"error":{"details":{"code":"device_recovery_unavailable"}}})";

std::string recovery_answer(const std::string& fingerprint) {
  return json{{"public_device_id", "dev-new"},
              {"device_name", "Desk"},
              {"platform", "linux"},
              {"registration_secret", "sec-new"},
              {"status", "active"},
              {"trusted", true},
              {"presence", "online"},
              {"created_at", "2026-01-01T00:00:00Z"},
              {"updated_at", "2026-01-01T00:00:00Z"},
              {"recovered", true},
              {"recovered_at", "2026-03-01T12:00:00Z"},
              {"device_fingerprint", fingerprint}}
      .dump();
}

const std::string device_out = json{
    {"public_device_id", "dev-new"},
    {"device_name", "Desk"},
    {"platform", "linux"},
    {"platform_version", nullptr},
    {"app_version", "0.9.0"},
    {"status", "active"},
    {"trusted", true},
    {"presence", "online"},
    {"last_seen_at", nullptr},
    {"revoked_at", nullptr},
    {"created_at", "2026-01-01T00:00:00Z"},
    {"updated_at",
     "2026-01-01T00:00:00Z"}}.dump();

const std::string registration_answer = json{
    {"public_device_id", "dev-fresh"},
    {"device_name", "Desk"},
    {"platform", "linux"},
    {"presence", "offline"},
    {"registration_secret", "sec-fresh"}}.dump();

const Events recovered_events{
    {"local_proof_read", "success"},  {"nonce_request", "started"},    {"nonce_response", "http_response"},
    {"nonce_validate", "success"},    {"recovery_request", "started"}, {"recovery_response", "http_response"},
    {"recovery_validate", "success"}, {"proof_persist", "success"},    {"proof_reload", "success"},
    {"heartbeat_verify", "success"},  {"passcode_status", "success"},  {"recovery_complete", "success"},
};

std::string referenced(const std::string& message, const std::string& stage, const std::string& reason) {
  return message + "\nRECOVERY_DIAGNOSTIC[" + stage + "/" + reason + "]";
}

class DeviceRecoveryTest : public ::testing::Test {
 protected:
  // A service that recovers the device for `fingerprint` and verifies it.
  void serve_recovery(const std::string& fingerprint) {
    service.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));
    service.on("remote/devices/recover", json_answer(200, recovery_answer(fingerprint)));
    service.on("remote/devices/dev-new/heartbeat", json_answer(200, device_out));
    service.on("remote/passcodes/status", json_answer(200, R"({"active":false})"));
  }

  void save_proof(const std::string& id, const std::string& secret, const std::string& fingerprint) {
    store.put("device-id", id);
    store.put("registration-secret", secret);
    store.put("device-fingerprint", fingerprint);
  }

  // The one log line of the attempt.
  json line() const {
    const auto lines = service.log_lines();
    if (lines.size() != 1) ADD_FAILURE() << "expected one log line, found " << lines.size();
    return lines.empty() ? json::object() : lines.front();
  }

  RecoveryService service;
  Store store;
};

TEST_F(DeviceRecoveryTest, CompleteProofIsRecoveredSavedAndVerified) {
  save_proof("dev-old", "sec-old", "fp-1");
  serve_recovery("fp-1");

  const auto device = recover_device(store, token);

  ASSERT_TRUE(device) << device.error().message();
  EXPECT_EQ(*device, registered_device_info("dev-new", "Desk", "linux", "0.9.0", "online", local_device_name()));
  EXPECT_EQ(store.stored("device-id"), "dev-new");
  EXPECT_EQ(store.stored("registration-secret"), "sec-new");
  EXPECT_EQ(store.stored("device-fingerprint"), "fp-1");
  EXPECT_EQ(service.body_sent_to("remote/devices/recover"), (json{{"device_name", local_device_name()},
                                                                  {"platform", service_platform_name()},
                                                                  {"platform_version", nullptr},
                                                                  {"app_version", std::string(build::version)},
                                                                  {"device_fingerprint", "fp-1"},
                                                                  {"recovery_nonce", "nonce-7f3a"},
                                                                  {"old_public_device_id", "dev-old"}}));
  // The recovered proof, read back, is what the heartbeat and the access-code status present.
  const json proof{{"public_device_id", "dev-new"}, {"registration_secret", "sec-new"}};
  EXPECT_EQ(service.body_sent_to("remote/devices/dev-new/heartbeat"), proof);
  EXPECT_EQ(service.body_sent_to("remote/passcodes/status"), proof);

  const json logged = line();
  EXPECT_EQ(logged["outcome"], "succeeded");
  EXPECT_EQ(RecoveryService::events_of(logged), recovered_events);
  EXPECT_EQ(logged["events"][0]["details"], (json{{"device_id", {{"state", "present"}, {"length", 7}}},
                                                  {"registration_secret", {{"state", "present"}, {"length", 7}}},
                                                  {"device_fingerprint", {{"state", "present"}, {"length", 4}}}}));
  for (const char* secret : {"sec-old", "sec-new", "fp-1", "nonce-7f3a", token}) {
    EXPECT_THAT(logged.dump(), Not(HasSubstr(secret))) << secret;
  }
}

TEST_F(DeviceRecoveryTest, StoredTextsAreSentAsStoredOnceTheyArePresent) {
  save_proof(" dev-old ", "sec-old", " fp-1\t");
  serve_recovery(" fp-1\t");

  ASSERT_TRUE(recover_device(store, token));

  const json body = service.body_sent_to("remote/devices/recover");
  EXPECT_EQ(body["old_public_device_id"], " dev-old ");
  EXPECT_EQ(body["device_fingerprint"], " fp-1\t");
}

TEST_F(DeviceRecoveryTest, FailingAccessCodeStatusIsNotedAndIgnored) {
  save_proof("dev-old", "sec-old", "fp-1");
  serve_recovery("fp-1");
  service.on("remote/passcodes/status", json_answer(500, "{}"));

  ASSERT_TRUE(recover_device(store, token));

  const json logged = line();
  EXPECT_EQ(logged["outcome"], "succeeded");
  EXPECT_THAT(RecoveryService::events_of(logged), Contains(Pair("passcode_status", "request_failed_ignored")));
}

TEST_F(DeviceRecoveryTest, NothingSavedCreatesAFingerprintAndDoesNotFallBack) {
  serve_recovery("unused");
  service.on("remote/devices/recover", json_answer(404, unavailable_body));

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), AppError::device(referenced("The previous device could not be recovered for this account.",
                                                        "recovery_response", "device_recovery_unavailable")));
  const auto created = store.stored("device-fingerprint");
  ASSERT_TRUE(created);
  const json body = service.body_sent_to("remote/devices/recover");
  EXPECT_EQ(body["device_fingerprint"], *created);
  EXPECT_FALSE(body.contains("old_public_device_id"));
  EXPECT_THAT(service.paths(), ElementsAre("remote/recovery/nonce", "remote/devices/recover"));
  const json logged = line();
  const Events events = RecoveryService::events_of(logged);
  const std::pair<std::string, std::string> unavailable{"recovery_response", "device_recovery_unavailable"};
  EXPECT_EQ(std::ranges::count(events, unavailable), 2);
  EXPECT_EQ(logged["events"].back()["details"], json::object());
}

TEST_F(DeviceRecoveryTest, BlankFingerprintAloneCountsAsNothingSavedAndIsSentAsStored) {
  store.put("device-fingerprint", "  ");
  serve_recovery("  ");

  (void)recover_device(store, token);

  // Nothing saved, so no fallback either; a new fingerprint is made only for an absent entry.
  EXPECT_EQ(service.body_sent_to("remote/devices/recover")["device_fingerprint"], "  ");
  EXPECT_EQ(store.stored("device-fingerprint"), "  ");
}

TEST_F(DeviceRecoveryTest, ProofWithoutFingerprintFailsBeforeAnyServiceCall) {
  for (const std::optional<std::string>& fingerprint :
       {std::optional<std::string>(), std::optional<std::string>(" ")}) {
    Store partial;
    partial.put("device-id", "dev-old");
    if (fingerprint) partial.put("device-fingerprint", *fingerprint);

    const auto device = recover_device(partial, token);

    ASSERT_FALSE(device);
    EXPECT_EQ(device.error(), AppError::device(referenced("The retained device fingerprint is missing.",
                                                          "local_proof_read", "device_fingerprint_missing")));
  }
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(DeviceRecoveryTest, StaleFingerprintFallsBackToOneFreshRegistration) {
  store.put("device-fingerprint", "fp-stale");
  serve_recovery("unused");
  service.on("remote/devices/recover", json_answer(404, unavailable_body));
  service.on("remote/devices/register", json_answer(201, registration_answer));

  const auto device = recover_device(store, token);

  ASSERT_TRUE(device) << device.error().message();
  EXPECT_EQ(device->deviceId, "dev-fresh");
  const auto fingerprint = store.stored("device-fingerprint");
  ASSERT_TRUE(fingerprint);
  EXPECT_NE(*fingerprint, "fp-stale");
  EXPECT_EQ(service.body_sent_to("remote/devices/register")["device_fingerprint"], *fingerprint);
  EXPECT_EQ(store.stored("device-id"), "dev-fresh");
  EXPECT_THAT(service.paths(),
              ElementsAre("remote/recovery/nonce", "remote/devices/recover", "remote/devices/register"));
  const json logged = line();
  EXPECT_EQ(logged["outcome"], "succeeded");
  const Events events = RecoveryService::events_of(logged);
  EXPECT_THAT(
      Events(events.end() - 6, events.end()),
      ElementsAre(Pair("recovery_response", "device_recovery_unavailable"),
                  Pair("stale_fingerprint_fallback_eligible", "device_recovery_unavailable"),
                  Pair("stale_fingerprint_removed", "success"),
                  Pair("fresh_registration_fallback_started", "single_attempt"),
                  Pair("fresh_registration_fallback_succeeded", "success"), Pair("recovery_complete", "success")));
}

struct FallbackFailure {
  std::string name;
  void (*arrange)(RecoveryService&, Store&);
  std::string message;
  std::string reason;
  bool stale_fingerprint_kept;
  friend void PrintTo(const FallbackFailure& row, std::ostream* out) { *out << row.name; }
};

class StaleFingerprintFallbackFailure : public DeviceRecoveryTest,
                                        public ::testing::WithParamInterface<FallbackFailure> {};

TEST_P(StaleFingerprintFallbackFailure, EndsTheAttemptWithoutASecondTry) {
  const FallbackFailure& row = GetParam();
  store.put("device-fingerprint", "fp-stale");
  serve_recovery("unused");
  service.on("remote/devices/recover", json_answer(404, unavailable_body));
  row.arrange(service, store);

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(),
            AppError::device(referenced(row.message, "fresh_registration_fallback_failed", row.reason)));
  EXPECT_EQ(store.stored("device-fingerprint") == "fp-stale", row.stale_fingerprint_kept);
  EXPECT_EQ(line()["failure_reason"], row.reason);
  EXPECT_LE(std::ranges::count(service.paths(), std::string("remote/devices/register")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, StaleFingerprintFallbackFailure,
    ::testing::Values(FallbackFailure{"FingerprintNotRemoved",
                                      [](RecoveryService&, Store& store) {
                                        store.fail(Store::Operation::remove, "device-fingerprint", "keyring locked");
                                      },
                                      "Secure credential storage failed: keyring locked",
                                      "stale_fingerprint_remove_failed", true},
                      FallbackFailure{"RegistrationUnreachable",
                                      [](RecoveryService& service, Store&) {
                                        service.on("remote/devices/register", {.delivery = Delivery::reset});
                                      },
                                      "Brenvoly recovery service is unavailable. Check your connection and try again.",
                                      "registration_failed", false},
                      FallbackFailure{"RegistrationRefused",
                                      [](RecoveryService& service, Store&) {
                                        service.on("remote/devices/register",
                                                   json_answer(403, R"({"detail":"Device limit reached"})"));
                                      },
                                      "Device limit reached", "registration_failed", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceRecoveryTest, NonceRefusedAsUnrecoverableIsReturnedBareAndUnlogged) {
  save_proof("dev-old", "sec-old", "fp-1");
  service.on("remote/recovery/nonce", json_answer(404, unavailable_body));

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), AppError::device_recovery_unavailable());
  EXPECT_TRUE(service.log_lines().empty());
}

TEST_F(DeviceRecoveryTest, UnreadableEntryStopsTheAttempt) {
  save_proof("dev-old", "sec-old", "fp-1");
  store.fail(Store::Operation::read, "registration-secret", "keyring locked");

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), AppError::device(referenced("Secure credential storage failed: keyring locked",
                                                        "local_proof_read", "registration_secret_read_failed")));
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(line()["failure_stage"], "local_proof_read");
}

TEST_F(DeviceRecoveryTest, AnswerForAnotherFingerprintIsRefusedAndNothingIsSaved) {
  save_proof("dev-old", "sec-old", "fp-1");
  serve_recovery("FP-1");

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), AppError::device(referenced("Recovered device identity did not match this installation.",
                                                        "recovery_validate", "device_fingerprint_mismatch")));
  EXPECT_EQ(store.stored("device-id"), "dev-old");
  EXPECT_EQ(store.stored("registration-secret"), "sec-old");
}

TEST_F(DeviceRecoveryTest, ProofThatCannotBeSavedLeavesTheOldOneInPlace) {
  save_proof("dev-old", "sec-old", "fp-1");
  serve_recovery("fp-1");
  store.fail(Store::Operation::write, "device-id", "keyring locked");

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_THAT(device.error().message(), HasSubstr("\nRECOVERY_DIAGNOSTIC[proof_persist/credential_write_failed]"));
  EXPECT_THAT(device.error().message(), Not(HasSubstr("sec-new")));
  EXPECT_EQ(store.stored("device-id"), "dev-old");
  EXPECT_EQ(store.stored("registration-secret"), "sec-old");
  EXPECT_EQ(store.stored("device-fingerprint"), "fp-1");
  EXPECT_THAT(service.paths(), Not(Contains("remote/devices/dev-new/heartbeat")));
}

TEST_F(DeviceRecoveryTest, FailedHeartbeatKeepsTheRecoveredProof) {
  save_proof("dev-old", "sec-old", "fp-1");
  serve_recovery("fp-1");
  service.on("remote/devices/dev-new/heartbeat", json_answer(403, "{}"));

  const auto device = recover_device(store, token);

  ASSERT_FALSE(device);
  EXPECT_EQ(device.error(), AppError::device(referenced("The recovered device could not be verified with Brenvoly.",
                                                        "heartbeat_verify", "heartbeat_failed")));
  EXPECT_EQ(store.stored("device-id"), "dev-new");
  EXPECT_EQ(store.stored("registration-secret"), "sec-new");
  EXPECT_THAT(service.paths(), Not(Contains("remote/passcodes/status")));
}

}  // namespace
}  // namespace brenvoly
