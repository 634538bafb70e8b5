// Connection requests: the two lists, the controller's request with its access-code check, and
// the approval, decline and cancel of a request.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "remote_access/service_exchange.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

const std::string proof_keys = R"("public_device_id":"123456789","registration_secret":"secret-1")";

json create_arguments(std::string passcode, std::string target = "987654321", json permissions = {"screen_view"},
                      std::string mode = "desktop") {
  return {{"targetPublicDeviceId", target},
          {"passcode", passcode},
          {"requestedMode", mode},
          {"requestedPermissions", permissions}};
}

const std::string approval_answer = R"({"may_request_signaling_ticket":true,"granted_permissions":["screen_view"],)"
                                    R"("session_id":"s-1","request":)" + request_answer + "}";
const std::string approval_reply = R"({"request":)" + request_reply +
                                   R"(,"session_id":"s-1","granted_permissions":["screen_view"],)"
                                   R"("may_request_signaling_ticket":true})";

INSTANTIATE_TEST_SUITE_P(
    ConnectionRequests, ServiceExchange,
    ::testing::Values(
        ExchangeCase{"IncomingList",
                     {"remote_requests", {{"incoming", true}}},
                     {{"GET remote/requests/incoming", std::nullopt, {.body = "[" + request_answer + "]"}}},
                     "[" + request_reply + "]"},
        ExchangeCase{"OutgoingList",
                     {"remote_requests", {{"incoming", false}}},
                     {{"GET remote/requests/outgoing", std::nullopt, {.body = "[" + request_answer + "]"}}},
                     "[" + request_reply + "]"},
        ExchangeCase{"EmptyList",
                     {"remote_requests", {{"incoming", true}}},
                     {{"GET remote/requests/incoming", std::nullopt, {.body = "[]"}}},
                     "[]"},
        ExchangeCase{"CreateSendsTheCodeCleanedAndTheRestAsTyped",
                     {"remote_request_create", create_arguments(" ab cd-2345\u3000", "987 654-321",
                                                                {"file_transfer"}, "files")},
                     {{"POST remote/passcodes/validate",
                       R"({"passcode":"ABCD2345",)" + proof_keys + R"(,"target_public_device_id":"987 654-321"})",
                       {.body = R"({"authorization_nonce":"n-1","valid":true})"}},
                      {"POST remote/requests",
                       R"({"authorization_nonce":"n-1",)" + proof_keys +
                           R"(,"requested_mode":"files","requested_permissions":["file_transfer"],)"
                           R"("target_public_device_id":"987 654-321"})",
                       {.status = 201, .body = request_answer}}},
                     request_reply},
        ExchangeCase{"CreateKeepsOtherDashesAndUpperCasesBeyondAscii",
                     {"remote_request_create", create_arguments("stra\u00dfe\u2014\u00e9", "987654321", json::array(),
                                                                "control")},
                     {{"POST remote/passcodes/validate",
                       R"({"passcode":"STRASSE)" "\u2014\u00c9" R"(",)" + proof_keys +
                           R"(,"target_public_device_id":"987654321"})",
                       {.body = R"({"valid":true,"authorization_nonce":""})"}},
                      {"POST remote/requests",
                       R"({"authorization_nonce":"",)" + proof_keys +
                           R"(,"requested_mode":"control","requested_permissions":[],"target_public_device_id":"987654321"})",
                       {.body = request_answer}}},
                     request_reply},
        ExchangeCase{"ApprovalWithoutAssessmentModeSendsNulls",
                     {"remote_request_approve",
                      {{"requestId", "r-1"},
                       {"grantedPermissions", {"screen_view", "remote_input"}},
                       {"assessmentMode", nullptr},
                       {"studentConsent", false}}},
                     {{"POST remote/requests/r-1/approve",
                       R"({"assessment_mode":null,"granted_permissions":["screen_view","remote_input"],)"
                       R"("institution_policy_reference":null,)" + proof_keys + R"(,"student_consent":false})",
                       {.body = approval_answer}}},
                     approval_reply},
        ExchangeCase{"ApprovalWithAssessmentModeAndConsentAndNoGrantsInAnEncodedSegment",
                     {"remote_request_approve",
                      {{"requestId", "a/b?c"}, {"grantedPermissions", json::array()}, {"assessmentMode", "exam"},
                       {"studentConsent", true}}},
                     {{"POST remote/requests/a%2Fb%3Fc/approve",
                       R"({"assessment_mode":"exam","granted_permissions":[],"institution_policy_reference":null,)" +
                           proof_keys + R"(,"student_consent":true})",
                       {.body = approval_answer}}},
                     approval_reply},
        ExchangeCase{"CancelSendsOnlyTheProof",
                     {"remote_request_action", {{"requestId", "r-1"}, {"action", "cancel"}}},
                     {{"POST remote/requests/r-1/cancel", proof_body, {.body = request_answer}}},
                     request_reply},
        ExchangeCase{"Decline",
                     {"remote_request_action", {{"requestId", "r 1"}, {"action", "decline"}}},
                     {{"POST remote/requests/r%201/decline", proof_body, {.body = request_answer}}},
                     request_reply}),
    exchange_name);

INSTANTIATE_TEST_SUITE_P(
    ConnectionRequests, UndecodableAnswer,
    ::testing::Values(
        UndecodableCase{"ListWithOneEntryWithoutCreatedAt",
                        {"remote_requests", {{"incoming", false}}},
                        "[" + request_answer + R"(,{"request_id":"r-2"}])"},
        UndecodableCase{"ListWrappedInAnObject", {"remote_requests", {{"incoming", true}}}, R"({"items":[]})"},
        UndecodableCase{"ValidationWithoutValid", {"remote_request_create", create_arguments("ABCD2345")},
                        R"({"authorization_nonce":"n-1"})"},
        UndecodableCase{"ApprovalWithoutTicketFlag",
                        {"remote_request_approve",
                         {{"requestId", "r-1"}, {"grantedPermissions", {"screen_view"}}, {"studentConsent", false}}},
                        R"({"request":)" + request_answer + R"(,"session_id":"s-1","granted_permissions":[]})"}),
    undecodable_name);

// ---- the access-code check between the two calls of a creation ----

struct ValidationCase {
  std::string name;
  std::string validation_answer;
  std::string error;
  friend void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedValidation : public RemoteFixture, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(RefusedValidation, EndsTheCreationBeforeARequestIsMade) {
  service.route("POST remote/passcodes/validate", {.body = GetParam().validation_answer});
  const Answer answer = call("remote_request_create", create_arguments("ABCD2345"));
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, GetParam().error);
  EXPECT_EQ(service.routes(), std::vector<std::string>{"POST remote/passcodes/validate"});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedValidation,
    ::testing::Values(
        ValidationCase{"WrongCode", R"({"valid":false,"authorization_nonce":null})", R"({"kind":"remote_unavailable"})"},
        ValidationCase{"WrongCodeWithANonceAllTheSame", R"({"valid":false,"authorization_nonce":"n-1"})",
                       R"({"kind":"remote_unavailable"})"},
        ValidationCase{"WrongCodeWithoutNonceKey", R"({"valid":false})", R"({"kind":"remote_unavailable"})"},
        ValidationCase{"RightCodeWithANullNonce", R"({"valid":true,"authorization_nonce":null})",
                       R"({"kind":"invalid_response","message":"Missing authorization nonce"})"},
        ValidationCase{"RightCodeWithoutNonceKey", R"({"valid":true})",
                       R"({"kind":"invalid_response","message":"Missing authorization nonce"})"}),
    [](const auto& info) { return info.param.name; });

class RequestCreation : public RemoteFixture {};

TEST_F(RequestCreation, AConflictOnTheSecondCallIsReportedAndNotRetried) {
  service.route("POST remote/passcodes/validate", {.body = R"({"valid":true,"authorization_nonce":"n-1"})"});
  service.route("POST remote/requests",
                {.status = 409, .body = R"({"error":{"details":{"code":"request_exists","message":"Already asked."}}})"});
  const Answer answer = call("remote_request_create", create_arguments("ABCD2345"));
  EXPECT_EQ(answer.json, error_json(AppError::remote_api("request_exists: Already asked.")));
  EXPECT_EQ(service.routes(), (std::vector<std::string>{"POST remote/passcodes/validate", "POST remote/requests"}));
}

// The creation goes on the connection the check left open; when that connection is reset before
// any answer, the request must not be sent again: the host would see two requests.
TEST_F(RequestCreation, ACreationWhoseConnectionIsResetIsSentOnce) {
  service.route("POST remote/passcodes/validate", {.body = R"({"valid":true,"authorization_nonce":"n-1"})"});
  service.route("POST remote/requests", {.delivery = Delivery::reset});
  const Answer answer = call("remote_request_create", create_arguments("ABCD2345"));
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(nlohmann::json::parse(answer.json)["kind"], "network");
  EXPECT_EQ(service.routes(), (std::vector<std::string>{"POST remote/passcodes/validate", "POST remote/requests"}));
}

// ---- the action word ----

class RequestAction : public RemoteFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(RequestAction, OtherThanDeclineOrCancelIsRefusedBeforeTheSignInIsLookedAt) {
  clear_session(auth);
  const Answer answer = call("remote_request_action", {{"requestId", "r-1"}, {"action", GetParam()}});
  EXPECT_EQ(answer.json, error_json(AppError::invalid_connection_request("Unsupported request action")));
  EXPECT_TRUE(service.routes().empty());
  EXPECT_TRUE(store.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, RequestAction, ::testing::Values("Decline", " cancel", "cancel ", "delete", "",
                                                                 "approve", "../cancel"),
                         [](const auto& info) { return test_name_of("w" + info.param); });

}  // namespace
}  // namespace brenvoly
