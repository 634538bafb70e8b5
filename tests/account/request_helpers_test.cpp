#include "remote_api/request_helpers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/fake_service.h"
#include "api/service_endpoint.h"
#include "lib/build_config.h"
#include "remote_api/remote_client.h"

namespace brenvoly {
namespace {

using nlohmann::json;

const DeviceProof proof{" dev 1 ", "sec\"ret"};

class RemoteRequest : public ::testing::Test {
 protected:
  FakeService service;
  HttpClient client = build_remote_client(service_endpoint().client_options);
};

TEST_F(RemoteRequest, SendsTokenBodyAndUserAgentAndDecodesTheRecord) {
  service.route("POST remote/devices/%20dev%201%20/heartbeat", {.body = device_json(" dev 1 ")});
  const auto device = send_device_heartbeat(client, "tok en", proof);

  ASSERT_TRUE(device.has_value()) << device.error().message();
  EXPECT_EQ(device->public_device_id, " dev 1 ");
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.target, "/api/v1/remote/devices/%20dev%201%20/heartbeat");
  EXPECT_EQ(request.header("Authorization"), "Bearer tok en");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("User-Agent"), std::string(build::user_agent));
  EXPECT_EQ(request.body, R"({"public_device_id":" dev 1 ","registration_secret":"sec\"ret"})");
}

TEST_F(RemoteRequest, WithoutABodySendsNeitherBodyNorContentType) {
  service.route("GET remote/devices/current", {.body = device_json("d")});
  ASSERT_TRUE(send_remote_request<DeviceOut>(client, HttpMethod::get, "/devices/current", "t").has_value());
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(request.header("Content-Type"), std::nullopt);
}

TEST_F(RemoteRequest, PasscodeStatusPostsTheProof) {
  service.route("POST remote/passcodes/status", {.body = R"({"active":false,"passcode":null,"expires_at":null,"locked_until":null,"extra":1})"});
  const auto status = fetch_passcode_status(client, "t", proof);
  ASSERT_TRUE(status.has_value()) << status.error().message();
  EXPECT_FALSE(status->active);
  EXPECT_EQ(service.requests().at(0).body, device_proof_body(proof).dump());
}

struct FailureCase {
  std::string name;
  ScriptedResponse answer;
  AppError expected;
};

class RemoteFailure : public RemoteRequest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RemoteFailure, MapsByStatusAlone) {
  service.route("POST remote/devices/current", GetParam().answer);
  const json body = device_proof_body(proof);
  const auto outcome = send_remote_request<DeviceOut>(client, HttpMethod::post, "devices/current", "t", &body);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(serialize_app_error(outcome.error()), serialize_app_error(GetParam().expected));
}

const std::string error_body = R"({"error":{"details":{"code":"device_revoked","message":"Device revoked"}}})";
const AppError undecodable = AppError::invalid_response("error decoding response body");

INSTANTIATE_TEST_SUITE_P(
    Answers, RemoteFailure,
    ::testing::Values(FailureCase{"EmptySuccessBody", {.status = 200}, undecodable},
                      FailureCase{"NoContent", {.status = 204}, undecodable},
                      FailureCase{"SuccessWithErrorBody", {.status = 200, .body = error_body}, undecodable},
                      FailureCase{"MissingField", {.status = 200, .body = R"({"public_device_id":"d"})"}, undecodable},
                      FailureCase{"CutShortBody",
                                  {.status = 200, .body = device_json("d"), .delivery = Delivery::truncated_body},
                                  undecodable},
                      FailureCase{"Unauthorised", {.status = 401, .body = error_body}, AppError::session_expired()},
                      FailureCase{"ErrorWithCodeAndMessage",
                                  {.status = 409, .body = error_body},
                                  AppError::remote_api("device_revoked: Device revoked")},
                      FailureCase{"UnreadableErrorBody",
                                  {.status = 500, .body = error_body, .delivery = Delivery::truncated_body},
                                  AppError::remote_api("remote_api_error: Remote service request failed")}),
    [](const auto& info) { return info.param.name; });

TEST_F(RemoteRequest, NoAnswerIsANetworkFailureNamingTheUrl) {
  service.route("POST remote/passcodes/status", {.delivery = Delivery::reset});
  const auto outcome = fetch_passcode_status(client, "t", proof);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().kind(), AppErrorKind::network);
  EXPECT_EQ(outcome.error().message(), "network error sending request for url (" + remote_api_url("passcodes/status") + ")");
}

TEST_F(RemoteRequest, HeartbeatOfAnIdentifierThatIsNoPathSegmentSendsNothing) {
  const auto outcome = send_device_heartbeat(client, "t", {"..", "s"});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(serialize_app_error(outcome.error()), serialize_app_error(AppError::network("builder error")));
  EXPECT_TRUE(service.requests().empty());
}

// ---- bodies ----

struct BodyCase {
  std::string name;
  json body;
  std::string wire;
};

class RequestBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(RequestBody, IsWrittenCompactWithSortedKeys) { EXPECT_EQ(GetParam().body.dump(), GetParam().wire); }

const DeviceRecoveryRequest recovery{std::nullopt, "Desk", "linux", std::nullopt, "0.1.0", "fp", "n"};

DeviceRecoveryRequest with_old_id(std::string id) {
  DeviceRecoveryRequest request = recovery;
  request.old_public_device_id = std::move(id);
  return request;
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RequestBody,
    ::testing::Values(
        BodyCase{"RevokeWithoutDevice", recovery_revoke_body("n", std::nullopt), R"({"recovery_nonce":"n"})"},
        BodyCase{"RevokeWithBlankDevice", recovery_revoke_body("n", " \t "), R"({"recovery_nonce":"n"})"},
        BodyCase{"RevokeWithUnicodeBlankDevice", recovery_revoke_body("n", "\u00a0\u3000\u2028"),
                 R"({"recovery_nonce":"n"})"},
        BodyCase{"RevokeKeepsSpacesOfDevice", recovery_revoke_body("n", " d "),
                 R"({"public_device_id":" d ","recovery_nonce":"n"})"},
        BodyCase{"RecoveryWithoutOldDevice", device_recovery_body(recovery),
                 R"({"app_version":"0.1.0","device_fingerprint":"fp","device_name":"Desk","platform":"linux",)"
                 R"("platform_version":null,"recovery_nonce":"n"})"},
        BodyCase{"RecoveryWithBlankOldDevice", device_recovery_body(with_old_id("  ")),
                 R"({"app_version":"0.1.0","device_fingerprint":"fp","device_name":"Desk","platform":"linux",)"
                 R"("platform_version":null,"recovery_nonce":"n"})"},
        BodyCase{"RecoveryWithUnicodeBlankOldDevice", device_recovery_body(with_old_id("\u3000\u0085")),
                 R"({"app_version":"0.1.0","device_fingerprint":"fp","device_name":"Desk","platform":"linux",)"
                 R"("platform_version":null,"recovery_nonce":"n"})"},
        BodyCase{"RecoveryWithOldDevice", device_recovery_body(with_old_id(" old ")),
                 R"({"app_version":"0.1.0","device_fingerprint":"fp","device_name":"Desk",)"
                 R"("old_public_device_id":" old ","platform":"linux","platform_version":null,"recovery_nonce":"n"})"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
