#include "api/read_api_response.h"

#include <gtest/gtest.h>

#include <string>

#include "api/api_client.h"
#include "api/server_message.h"
#include "api/token_response.h"
#include "support/fake_https_server.h"
#include "support/proxy_environment.h"

namespace brenvoly {
namespace {

// Sign-in against a scripted service, read as the account commands read it.
class AccountAnswer : public ::testing::Test {
 protected:
  expected<TokenResponse, AppError> sign_in(const ScriptedResponse& answer) {
    server.answer(answer);
    HttpClient client = build_api_client(client_options_trusting(server));
    auto outcome = client.send({HttpMethod::post,
                                server.url("/api/v1/auth/login"),
                                std::nullopt,
                                {},
                                HttpBody{"application/x-www-form-urlencoded", "username=a%40b.c&password=p"}});
    if (!outcome) return unexpected(map_http_client_error(std::move(outcome).error()));
    return read_api_response<TokenResponse>(std::move(*outcome));
  }

  ScopedProxyEnvironment proxies;
  FakeHttpsServer server;
};

struct DecodedCase {
  std::string name;
  ScriptedResponse answer;
};

class DecodedAnswer : public AccountAnswer, public ::testing::WithParamInterface<DecodedCase> {};

TEST_P(DecodedAnswer, GivesTheRecord) {
  auto tokens = sign_in(GetParam().answer);
  ASSERT_TRUE(tokens.has_value()) << serialize_app_error(tokens.error());
  EXPECT_EQ(tokens->access_token, "A");
  EXPECT_EQ(tokens->refresh_token, "R");
  EXPECT_EQ(tokens->token_type, "bearer");
}

INSTANTIATE_TEST_SUITE_P(
    SuccessStatuses, DecodedAnswer,
    ::testing::Values(
        DecodedCase{"object", {.body = R"({"access_token":"A","refresh_token":"R","token_type":"bearer"})"}},
        DecodedCase{
            "unknown_key_ignored",
            {.body = R"({"access_token":"A","extra":[1,{"x":null}],"refresh_token":"R","token_type":"bearer"})"}},
        DecodedCase{"array_form", {.body = R"(["A","R","bearer"])"}},
        DecodedCase{"trailing_line_feeds",
                    {.body = "{\"access_token\":\"A\",\"refresh_token\":\"R\",\"token_type\":\"bearer\"}\n\n"}},
        DecodedCase{"other_success_status",
                    {.status = 201, .body = R"({"access_token":"A","refresh_token":"R","token_type":"bearer"})"}}),
    [](const auto& info) { return info.param.name; });

struct FailedCase {
  std::string name;
  ScriptedResponse answer;
  AppError error;
};

class FailedAnswer : public AccountAnswer, public ::testing::WithParamInterface<FailedCase> {};

TEST_P(FailedAnswer, GivesTheError) {
  auto tokens = sign_in(GetParam().answer);
  ASSERT_FALSE(tokens.has_value());
  EXPECT_EQ(tokens.error(), GetParam().error) << serialize_app_error(tokens.error());
}

const AppError undecodable = AppError::invalid_response("error decoding response body");
const AppError not_completed = AppError::api("Brenvoly could not complete the request.");
const AppError unavailable = AppError::api("Brenvoly is temporarily unavailable. Please try again later.");

INSTANTIATE_TEST_SUITE_P(
    SuccessBodiesThatDoNotDecode, FailedAnswer,
    ::testing::Values(
        FailedCase{"missing_field", {.body = R"({"access_token":"A","refresh_token":"R"})"}, undecodable},
        FailedCase{"empty_body", {}, undecodable}, FailedCase{"no_content", {.status = 204}, undecodable},
        FailedCase{"short_array", {.body = R"(["A","R"])"}, undecodable},
        FailedCase{"repeated_key",
                   {.body = R"({"access_token":"A","access_token":"B","refresh_token":"R","token_type":"t"})"},
                   undecodable},
        FailedCase{
            "second_value", {.body = R"({"access_token":"A","refresh_token":"R","token_type":"t"} {})"}, undecodable},
        FailedCase{"body_cut_off",
                   {.body = R"({"access_token":"A","refresh_token":"R","token_type":"bearer"})",
                    .delivery = Delivery::truncated_body},
                   undecodable}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ErrorStatuses, FailedAnswer,
    ::testing::Values(
        FailedCase{"detail_string",
                   {.status = 400, .body = R"({"detail":"Email already registered"})"},
                   AppError::api("Email already registered")},
        FailedCase{"first_msg_of_detail_list",
                   {.status = 422, .body = R"({"detail":[{"loc":["body"]},{"msg":"Password too short"}]})"},
                   AppError::api("Password too short")},
        FailedCase{"detail_list_without_msg",
                   {.status = 422, .body = R"({"detail":[{"loc":1},{"msg":5}]})"},
                   AppError::api("The submitted information is invalid.")},
        FailedCase{"empty_msg_is_taken", {.status = 422, .body = R"({"detail":[{"msg":""}]})"}, AppError::api("")},
        FailedCase{"generic_error_message", {.status = 400, .body = R"({"error":{"message":"Error"}})"}, not_completed},
        FailedCase{"generic_error_message_server_side",
                   {.status = 503, .body = R"({"error":{"message":"Error"}})"},
                   unavailable},
        FailedCase{"error_string_is_not_read", {.status = 400, .body = R"({"error":"Account locked"})"}, not_completed},
        FailedCase{"blank_message_kept", {.status = 403, .body = R"({"message":"   "})"}, AppError::api("   ")},
        FailedCase{"generic_details_skipped_for_root_message",
                   {.status = 403, .body = R"({"error":{"details":"request failed"},"message":"Account suspended"})"},
                   AppError::api("Account suspended")},
        FailedCase{"details_object_skips_generic_reason",
                   {.status = 500, .body = R"({"error":{"details":{"reason":"Error","detail":"Database offline"}}})"},
                   AppError::api("Database offline")},
        FailedCase{"scope_reason_before_message",
                   {.status = 400, .body = R"({"error":{"reason":"Quota exceeded","message":"Other"}})"},
                   AppError::api("Quota exceeded")},
        FailedCase{"root_detail_before_scope_detail",
                   {.status = 400, .body = R"({"error":{"detail":"scope detail"},"detail":"root detail"})"},
                   AppError::api("root detail")},
        FailedCase{"null_error_scope_falls_to_root_message",
                   {.status = 400, .body = R"({"error":null,"message":"Root message"})"},
                   AppError::api("Root message")},
        FailedCase{"unicode_white_space_around_generic_word",
                   {.status = 400, .body = "{\"detail\":\"\\u00a0ERROR\\u3000\",\"message\":\"Real reason\"}"},
                   AppError::api("Real reason")},
        FailedCase{"invalid_utf8_replaced",
                   {.status = 400, .body = "{\"detail\":\"bad \xff byte\"}"},
                   AppError::api("bad \xEF\xBF\xBD byte")},
        FailedCase{"trailing_characters_are_not_json",
                   {.status = 400, .body = R"({"detail":"Email already registered"} x)"},
                   not_completed},
        FailedCase{"forbidden_without_body",
                   {.status = 403},
                   AppError::api("This account is not currently allowed to sign in.")},
        FailedCase{"too_many_not_json",
                   {.status = 429, .body = "slow down"},
                   AppError::api("Too many attempts. Please wait and try again.")},
        FailedCase{"not_found", {.status = 404, .body = "{}"}, not_completed},
        FailedCase{"last_server_status", {.status = 599}, unavailable},
        FailedCase{"beyond_server_statuses", {.status = 600}, not_completed},
        FailedCase{"error_body_cut_off",
                   {.status = 502, .body = R"({"detail":"Bad gateway"})", .delivery = Delivery::truncated_body},
                   unavailable},
        FailedCase{"unauthorized_body_unread",
                   {.status = 401, .body = R"({"detail":"Token expired"})"},
                   AppError::session_expired()}),
    [](const auto& info) { return info.param.name; });

struct GenericCase {
  std::string text;
  bool generic;
};

class GenericServerMessage : public ::testing::TestWithParam<GenericCase> {};

TEST_P(GenericServerMessage, OnlyTheThreeWordsTrimmedAndCaseFolded) {
  EXPECT_EQ(is_generic_server_message(GetParam().text), GetParam().generic);
}

INSTANTIATE_TEST_SUITE_P(Texts, GenericServerMessage,
                         ::testing::Values(GenericCase{"error", true}, GenericCase{"Error", true},
                                           GenericCase{" \t\nINVALID REQUEST\r\n", true},
                                           GenericCase{"\u00a0Request Failed\u2003\u3000", true},
                                           GenericCase{"\u0085error\u2028", true}, GenericCase{"", false},
                                           GenericCase{"   ", false}, GenericCase{"errors", false},
                                           GenericCase{"error.", false}, GenericCase{"invalid  request", false},
                                           GenericCase{"\u200berror", false}));

}  // namespace
}  // namespace brenvoly
