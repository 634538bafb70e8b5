// What every service command shares: how a failed answer, a silent service, a missing sign-in
// and a missing device proof reach the front end.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "remote_access/service_commands.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using Operation = MemoryCredentialStore::Operation;

std::string service_error(const std::string& code, const std::string& message) {
  return json{{"error", {{"type", code}, {"message", message}, {"details", {{"code", code}, {"message", message}}}}}}
      .dump();
}

std::string path_of(const std::string& route) { return route.substr(route.find(' ') + std::string(" remote/").size()); }

struct FailureRow {
  std::string name;
  ScriptedResponse response;
  // None for the silent service, whose error names the URL.
  std::optional<AppError> expected;
  friend void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }
};

const std::vector<FailureRow> failure_rows{
    {"Unauthorized", {.status = 401, .body = service_error("invalid_token", "The access token is not valid.")},
     AppError::session_expired()},
    {"Forbidden", {.status = 403, .body = service_error("device_proof_invalid", "The device credentials are not valid.")},
     AppError::remote_api("device_proof_invalid: The device credentials are not valid. (HTTP 403)")},
    {"NotFoundWithOnlyADetailCode", {.status = 404, .body = R"({"detail":{"code":"device_not_found"}})"},
     AppError::remote_api("device_not_found: Remote service request failed")},
    {"Conflict", {.status = 409, .body = R"({"error":{"type":"request_not_pending","message":"Already declined."}})"},
     AppError::remote_api("request_not_pending: Already declined.")},
    {"Unprocessable", {.status = 422, .body = service_error("validation_error", "The field x is required.")},
     AppError::remote_api("validation_error: The field x is required.")},
    {"TooManyRequests", {.status = 429, .body = service_error("too_many_requests", "Slow down.")},
     AppError::remote_api("too_many_requests: Slow down. (HTTP 429)")},
    {"ServerErrorWithoutABody", {.status = 500}, AppError::remote_api("remote_api_error: Remote service request failed")},
    {"SilentService", {.delivery = Delivery::no_answer}, std::nullopt},
    {"AnswerThatIsNotJson", {.body = "{not json"}, AppError::invalid_response("error decoding response body")},
};

class FailedAnswer : public RemoteFixture,
                     public ::testing::WithParamInterface<std::tuple<ServiceCommand, FailureRow>> {};

TEST_P(FailedAnswer, ReachesTheFrontEndAsItsAppErrorAfterOneRequest) {
  const auto& [command, row] = GetParam();
  service.answer_all(row.response);
  if (row.response.delivery == Delivery::no_answer) end_exchanges_with_a_silent_service();

  const Answer answer = call(command.call);

  const bool undecodable = row.expected && row.expected->kind() == AppErrorKind::invalid_response;
  const bool revoke_ignores_the_body = command.call.name == "remote_passcode_revoke" && undecodable;
  if (revoke_ignores_the_body) {
    EXPECT_EQ(answer.outcome, Outcome::resolved);
    EXPECT_EQ(answer.json, "null");
  } else {
    const AppError expected =
        row.expected.value_or(AppError::network("network error sending request for url (" + remote_api_url(path_of(command.first_route)) + ")"));
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, error_json(expected));
  }
  // Nothing is retried, and a request that fails first makes no second one.
  EXPECT_EQ(service.routes(), std::vector<std::string>{command.first_route});
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, FailedAnswer,
                         ::testing::Combine(::testing::ValuesIn(service_commands()), ::testing::ValuesIn(failure_rows)),
                         [](const auto& info) {
                           return std::get<0>(info.param).call.name + "_" + std::get<1>(info.param).name;
                         });

// ---- before any request ----

class EveryServiceCommand : public RemoteFixture, public ::testing::WithParamInterface<ServiceCommand> {};

TEST_P(EveryServiceCommand, WithoutASignedInSessionSendsNothingAndReadsNoCredential) {
  clear_session(auth);
  ASSERT_TRUE(store.remove("device-id"));
  hold_a_key();
  const auto store_calls = store.calls().size();

  const Answer answer = call(GetParam().call);

  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, R"({"kind":"authentication_required"})");
  EXPECT_TRUE(service.routes().empty());
  EXPECT_EQ(store.calls().size(), store_calls);
  // Not even the commands that end sessions touch what runs here for a caller without a sign-in.
  EXPECT_TRUE(key_still_held());
}

TEST_P(EveryServiceCommand, WithoutASavedDeviceIdFailsIfItsCallCarriesTheProof) {
  const ServiceCommand& command = GetParam();
  service.answer_all({.status = 418});
  ASSERT_TRUE(store.remove("device-id"));

  const Answer answer = call(command.call);

  if (command.carries_proof) {
    EXPECT_EQ(answer.json, error_json(AppError::device("Device ID is missing.")));
    EXPECT_TRUE(service.routes().empty());
  } else {
    // The GET commands go out on the strength of the token alone.
    EXPECT_EQ(service.routes(), std::vector<std::string>{command.first_route});
    EXPECT_EQ(service.requests().at(0).header("Authorization"), "Bearer acc-1");
  }
}

INSTANTIATE_TEST_SUITE_P(All, EveryServiceCommand, ::testing::ValuesIn(service_commands()),
                         [](const auto& info) { return info.param.call.name; });

struct ProofFailure {
  std::string name;
  std::function<void(MemoryCredentialStore&)> arrange;
  AppError expected;
  friend void PrintTo(const ProofFailure& row, std::ostream* out) { *out << row.name; }
};

const std::vector<ProofFailure> proof_failures{
    {"StoreFailsOnTheId", [](auto& store) { store.fail(Operation::read, "device-id", "keyring is locked"); },
     AppError::credential("keyring is locked")},
    {"NoSecret", [](auto& store) { ASSERT_TRUE(store.remove("registration-secret")); },
     AppError::device("Registration secret is missing.")},
    {"StoreFailsOnTheSecret",
     [](auto& store) { store.fail(Operation::read, "registration-secret", "keyring is locked"); },
     AppError::credential("keyring is locked")},
};

class UnreadableProof : public RemoteFixture,
                        public ::testing::WithParamInterface<std::tuple<ServiceCommand, ProofFailure>> {};

TEST_P(UnreadableProof, FailsTheCallBeforeAnythingIsSent) {
  const auto& [command, failure] = GetParam();
  failure.arrange(store);
  const Answer answer = call(command.call);
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, error_json(failure.expected));
  EXPECT_TRUE(service.routes().empty());
}

INSTANTIATE_TEST_SUITE_P(ProofCommands, UnreadableProof,
                         ::testing::Combine(::testing::ValuesIn(proof_commands()), ::testing::ValuesIn(proof_failures)),
                         [](const auto& info) {
                           return std::get<0>(info.param).call.name + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace brenvoly
