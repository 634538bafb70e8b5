#include "remote_api/remote_api_error.h"

#include <gtest/gtest.h>

#include <string>

#include "api/error_body.h"
#include "json/decode_value.h"
#include "remote_api/remote_client.h"
#include "support/fake_https_server.h"
#include "support/proxy_environment.h"

namespace brenvoly {
namespace {

struct RemoteErrorCase {
  std::string name;
  ScriptedResponse answer;
  AppError error;
};

class RemoteErrorStatus : public ::testing::TestWithParam<RemoteErrorCase> {
 protected:
  ScopedProxyEnvironment proxies;
  FakeHttpsServer server;
};

// An error status on the remote client, read the way every remote call reads it.
TEST_P(RemoteErrorStatus, MapsCodeAndMessage) {
  server.answer(GetParam().answer);
  auto outcome = build_remote_client(client_options_trusting(server))
                     .send({HttpMethod::post, server.url("/api/v1/remote/requests"), "t", {}, std::nullopt});
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(map_remote_api_error(outcome->status, error_body_text(*outcome)), GetParam().error);
}

AppError remote(const std::string& text) { return AppError::remote_api(text); }
const AppError defaults = AppError::remote_api("remote_api_error: Remote service request failed");

INSTANTIATE_TEST_SUITE_P(
    Bodies, RemoteErrorStatus,
    ::testing::Values(
        RemoteErrorCase{
            "error_details",
            {.status = 409, .body = R"({"error":{"details":{"code":"conflict","message":"Already pending"}}})"},
            remote("conflict: Already pending")},
        RemoteErrorCase{"detail_code_only",
                        {.status = 400, .body = R"({"detail":{"code":"bad_target"}})"},
                        remote("bad_target: Remote service request failed")},
        RemoteErrorCase{"error_type_and_message",
                        {.status = 500, .body = R"({"error":{"type":"internal","message":"Boom"}})"},
                        remote("internal: Boom")},
        RemoteErrorCase{"numeric_code", {.status = 400, .body = R"({"detail":{"code":42}})"}, defaults},
        RemoteErrorCase{"not_json", {.status = 502, .body = "<html>Bad gateway</html>"}, defaults},
        RemoteErrorCase{
            "trailing_value_is_not_json", {.status = 400, .body = R"({"detail":{"code":"c"}} {"x":1})"}, defaults},
        RemoteErrorCase{"empty_strings_count_as_found",
                        {.status = 400, .body = R"({"error":{"details":{"code":"","message":""}}})"},
                        remote(": ")},
        RemoteErrorCase{"details_code_before_type",
                        {.status = 400, .body = R"({"error":{"details":{"code":"C"},"type":"T","message":"M"}})"},
                        remote("C: M")},
        RemoteErrorCase{
            "detail_code_with_details_message",
            {.status = 400,
             .body = R"({"error":{"details":{"message":"inner"},"message":"outer"},"detail":{"code":"D"}})"},
            remote("D: inner")},
        RemoteErrorCase{"error_is_a_list", {.status = 400, .body = R"({"error":["x"]})"}, defaults},
        RemoteErrorCase{"text_kept_untrimmed",
                        {.status = 403, .body = R"({"error":{"type":" spaced ","message":" both "}})"},
                        remote(" spaced :  both  (HTTP 403)")},
        RemoteErrorCase{"rate_limit_named", {.status = 429, .body = ""},
                        remote("remote_api_error: Remote service request failed (HTTP 429)")},
        RemoteErrorCase{"body_cut_off",
                        {.status = 500,
                         .body = R"({"error":{"type":"internal","message":"Boom"}})",
                         .delivery = Delivery::truncated_body},
                        defaults},
        RemoteErrorCase{"unauthorized_body_unread",
                        {.status = 401, .body = R"({"error":{"type":"expired","message":"Token expired"}})"},
                        AppError::session_expired()}),
    [](const auto& info) { return info.param.name; });

struct RecoveryCase {
  std::string name;
  std::uint16_t status;
  std::string body;
  bool recognised;
};

class DeviceRecoveryUnavailable : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(DeviceRecoveryUnavailable, OnlyA404CarryingTheCode) {
  const auto parsed = json::parse_json_value(GetParam().body);
  EXPECT_EQ(is_device_recovery_unavailable(GetParam().status, parsed ? &*parsed : nullptr), GetParam().recognised);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceRecoveryUnavailable,
    ::testing::Values(
        RecoveryCase{"detail_code", 404, R"({"detail":{"code":"device_recovery_unavailable"}})", true},
        RecoveryCase{"error_details_code", 404, R"({"error":{"details":{"code":"device_recovery_unavailable"}}})",
                     true},
        RecoveryCase{"non_string_details_code_falls_to_detail", 404,
                     R"({"error":{"details":{"code":5}},"detail":{"code":"device_recovery_unavailable"}})", true},
        RecoveryCase{"gone_status", 410, R"({"detail":{"code":"device_recovery_unavailable"}})", false},
        RecoveryCase{"not_json", 404, "device_recovery_unavailable", false},
        RecoveryCase{"other_case", 404, R"({"detail":{"code":"Device_Recovery_Unavailable"}})", false},
        RecoveryCase{"error_type_is_not_read", 404, R"({"error":{"type":"device_recovery_unavailable"}})", false},
        RecoveryCase{"other_code", 404, R"({"detail":{"code":"not_found"}})", false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
