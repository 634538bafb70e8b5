#include "recovery/diagnosed_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/service_endpoint.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "recovery_service.h"
#include "remote_api/recovery_records.h"
#include "remote_api/remote_client.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::Pair;

const DiagnosedRequest nonce_request{.path = "recovery/nonce",
                                     .request_stage = "nonce_request",
                                     .response_stage = "nonce_response",
                                     .deserialize_stage = "nonce_deserialize",
                                     .expected_fields = {"recovery_nonce", "expires_at"},
                                     .body = nullptr};

class DiagnosedRequestTest : public ::testing::Test {
 protected:
  expected<RecoveryNonceOut, AppError> send(const DiagnosedRequest& request = nonce_request) {
    HttpClient client = build_remote_client(service_endpoint().client_options);
    return send_diagnosed_request<RecoveryNonceOut>(client, "access-tok", diagnostic, request);
  }

  RecoveryService service;
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
};

TEST_F(DiagnosedRequestTest, DecodedAnswerIsRecordedAsSentAndAnsweredButNotWritten) {
  service.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));

  const auto nonce = send();

  ASSERT_TRUE(nonce) << nonce.error().message();
  EXPECT_EQ(nonce->recovery_nonce, "nonce-7f3a");
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-tok");
  EXPECT_EQ(requests[0].header("Content-Type"), std::nullopt);
  ASSERT_EQ(diagnostic.events().size(), 2u);
  EXPECT_EQ(diagnostic.events()[0]["details"], (json{{"endpoint", "recovery/nonce"}}));
  const json& summary = diagnostic.events()[1]["details"];
  EXPECT_EQ(summary["status"], 200);
  EXPECT_EQ(summary["content_type"], "application/json");
  EXPECT_EQ(summary["top_level_fields"], (json{"expires_at", "recovery_nonce"}));
  EXPECT_FALSE(diagnostic.written());
  EXPECT_TRUE(service.log_lines().empty());
}

TEST_F(DiagnosedRequestTest, BodyIsSentAsJson) {
  service.on("remote/recovery/nonce", json_answer(200, valid_nonce_body));
  const json body{{"recovery_nonce", "n1"}};
  DiagnosedRequest request = nonce_request;
  request.body = &body;

  ASSERT_TRUE(send(request));

  EXPECT_EQ(service.requests().at(0).header("Content-Type"), "application/json");
  EXPECT_EQ(service.body_sent_to("remote/recovery/nonce"), body);
}

struct FailureCase {
  std::string name;
  ScriptedResponse response;
  std::string message;  // before the reference
  std::string stage;
  std::string reason;
  json details;
};

class DiagnosedRequestFailure : public DiagnosedRequestTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DiagnosedRequestFailure, IsRecordedWrittenAndAnnotated) {
  const FailureCase& row = GetParam();
  service.on("remote/recovery/nonce", row.response);

  const auto nonce = send();

  ASSERT_FALSE(nonce);
  EXPECT_EQ(nonce.error(),
            AppError::device(row.message + "\nRECOVERY_DIAGNOSTIC[" + row.stage + "/" + row.reason + "]"));
  ASSERT_FALSE(diagnostic.events().empty());
  EXPECT_EQ(diagnostic.events().front()["reason"], "started");
  const json& last = diagnostic.events().back();
  EXPECT_EQ(last["stage"], row.stage);
  EXPECT_EQ(last["reason"], row.reason);
  EXPECT_EQ(last["details"], row.details);
  const auto lines = service.log_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["outcome"], "failed");
  EXPECT_EQ(lines[0]["failure_stage"], row.stage);
  EXPECT_EQ(lines[0]["failure_reason"], row.reason);
}

const std::string previous_device_text = "The previous device could not be recovered for this account.";
const std::string unavailable_text = "Brenvoly recovery service is unavailable. Check your connection and try again.";

INSTANTIATE_TEST_SUITE_P(
    Rows, DiagnosedRequestFailure,
    ::testing::Values(FailureCase{"NoResponse",
                                  {.delivery = Delivery::reset},
                                  unavailable_text,
                                  "nonce_request",
                                  "request_failed",
                                  json{{"endpoint", "recovery/nonce"}, {"error_kind", "network"}}},
                      FailureCase{"BodyCutShort",
                                  {.status = 200, .body = valid_nonce_body, .delivery = Delivery::truncated_body},
                                  unavailable_text,
                                  "nonce_response",
                                  "body_read_failed",
                                  json{{"endpoint", "recovery/nonce"}, {"status", 200}}},
                      FailureCase{"Unauthorized",
                                  json_answer(401, R"({"detail":{"code":"device_recovery_unavailable"}})"),
                                  "Recovery authorization expired. Try again.", "nonce_response", "http_error",
                                  json{{"status", 401}}},
                      // The first pointer that holds a string decides, even when the second names the code.
                      FailureCase{"NotFoundWithAnotherCode",
                                  json_answer(404, R"({"error":{"details":{"code":"no_device"}},)"
                                                   R"("detail":{"code":"device_recovery_unavailable"}})"),
                                  previous_device_text, "nonce_response", "http_error", json{{"status", 404}}},
                      FailureCase{"NotFoundWithTheCodeInBrokenJson",
                                  json_answer(404, R"({"detail":{"code":"device_recovery_unavailable"})"),
                                  previous_device_text, "nonce_response", "http_error", json{{"status", 404}}},
                      FailureCase{"ServerErrorWithCodeAndMessage",
                                  json_answer(503, R"({"error":{"type":"maintenance","message":"Back soon"}})"),
                                  "Remote API request failed: maintenance: Back soon", "nonce_response", "http_error",
                                  json{{"status", 503}}},
                      FailureCase{"ServerErrorWithInvalidUtf8", json_answer(500, "\xff not json"),
                                  "Remote API request failed: remote_api_error: Remote service request failed",
                                  "nonce_response", "http_error", json{{"status", 500}}},
                      FailureCase{"EmptySuccessBody", json_answer(200, ""),
                                  "EOF while parsing a value at line 1 column 0", "nonce_deserialize", "invalid_json",
                                  json{{"decode_error", "EOF while parsing a value at line 1 column 0"}}},
                      FailureCase{"MissingField", json_answer(200, R"({"expires_at":"2999-01-01T00:00:00Z"})"),
                                  "missing field `recovery_nonce`", "nonce_deserialize", "missing_recovery_nonce",
                                  json{{"decode_error", "missing field `recovery_nonce`"}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(DiagnosedRequestTest, EmptySuccessBodyIsSummarisedAsHavingNoFields) {
  service.on("remote/recovery/nonce", json_answer(200, ""));

  ASSERT_FALSE(send());

  const json& summary = diagnostic.events().at(1)["details"];
  EXPECT_EQ(summary["body_bytes"], 0);
  EXPECT_EQ(summary["top_level_fields"], json::array());
  EXPECT_EQ(summary["expected_fields"],
            (json{{"expires_at", {{"state", "missing"}}}, {"recovery_nonce", {{"state", "missing"}}}}));
}

TEST_F(DiagnosedRequestTest, RecoveryUnavailableIsRecordedButLeftToTheCaller) {
  service.on("remote/recovery/nonce", json_answer(404, R"({"detail":{"code":"device_recovery_unavailable"}})"));

  const auto nonce = send();

  ASSERT_FALSE(nonce);
  EXPECT_EQ(nonce.error(), AppError::device_recovery_unavailable());
  EXPECT_EQ(diagnostic.events().back()["details"], (json{{"status", 404}}));
  EXPECT_THAT(RecoveryService::events_of(json{{"events", diagnostic.events()}}),
              ElementsAre(Pair("nonce_request", "started"), Pair("nonce_response", "http_response"),
                          Pair("nonce_response", "device_recovery_unavailable")));
  EXPECT_FALSE(diagnostic.written());
  EXPECT_TRUE(service.log_lines().empty());
}

TEST_F(DiagnosedRequestTest, ServiceMessageEchoingWhatWasSentLosesTheSecrets) {
  service.on("remote/recovery/nonce",
             json_answer(409, R"({"error":{"details":{"code":"conflict",)"
                              R"("message":"nonce n-123 for fp-456 already used by access-tok"}}})"));
  const json body{{"recovery_nonce", "n-123"}, {"device_fingerprint", "fp-456"}};
  DiagnosedRequest request = nonce_request;
  request.body = &body;

  const auto nonce = send(request);

  ASSERT_FALSE(nonce);
  EXPECT_EQ(nonce.error().message(),
            "Remote API request failed: conflict: nonce [redacted] for [redacted] already used by [redacted]\n"
            "RECOVERY_DIAGNOSTIC[nonce_response/http_error]");
}

TEST_F(DiagnosedRequestTest, DecodeErrorLosesTheAnswersSecrets) {
  // A wrong-typed member that repeats the nonce the answer carries.
  service.on("remote/recovery/revoke-sessions",
             json_answer(200, R"({"recovery_nonce":"n-123","idempotent_replay":"n-123"})"));
  DiagnosedRequest request = nonce_request;
  request.path = "recovery/revoke-sessions";
  HttpClient client = build_remote_client(service_endpoint().client_options);

  const auto cleanup = send_diagnosed_request<RecoveryCleanupOut>(client, "tok", diagnostic, request);

  ASSERT_FALSE(cleanup);
  EXPECT_THAT(cleanup.error().message(), ::testing::HasSubstr("[REDACTED]"));
  EXPECT_THAT(cleanup.error().message(), ::testing::Not(::testing::HasSubstr("n-123")));
  EXPECT_THAT(service.log_lines().at(0).dump(), ::testing::Not(::testing::HasSubstr("n-123")));
}

TEST_F(DiagnosedRequestTest, DecodeErrorLosesASecretSentAsANumber) {
  // The nonce as a number: the decoder's text shows it, and no string rule would catch it.
  service.on("remote/recovery/nonce",
             json_answer(200, R"({"recovery_nonce":987654321012,"expires_at":"2030-01-01T00:00:00Z"})"));

  const auto nonce = send();

  ASSERT_FALSE(nonce);
  EXPECT_THAT(nonce.error().message(), ::testing::HasSubstr("invalid type: integer `[REDACTED]`, expected a string"));
  EXPECT_THAT(nonce.error().message(), ::testing::Not(::testing::HasSubstr("987654321012")));
  ASSERT_EQ(service.log_lines().size(), 1u);
  EXPECT_THAT(service.log_lines().at(0).dump(), ::testing::Not(::testing::HasSubstr("987654321012")));
  EXPECT_THAT(service.log_lines().at(0).dump(), ::testing::HasSubstr("integer `[REDACTED]`"));
}

}  // namespace
}  // namespace brenvoly
