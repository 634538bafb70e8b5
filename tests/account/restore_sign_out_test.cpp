#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "account/account_fixture.h"
#include "auth/device_registration.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using Operation = MemoryCredentialStore::Operation;

class Restore : public AccountFixture {
 protected:
  void save_account() {
    store.put("refresh-token", " ref-0 ");
    store.put("account-email", "Ada@Example.test");
  }
  void hold_old_session() { store_session(auth, "old@example.test", {}, SecretText(std::string("old-token"))); }
};

TEST_F(Restore, ExchangesTheSavedTokenAndRotatesIt) {
  save_account();
  save_verified_device();
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});

  const Answer answer = call("auth_restore");

  ASSERT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(json::parse(answer.json)["email"], "Ada@Example.test");
  const auto refresh = service.requests_to("POST auth/refresh").at(0);
  EXPECT_EQ(refresh.body, R"({"refresh_token":" ref-0 "})");
  EXPECT_EQ(refresh.header("Authorization"), std::nullopt);
  EXPECT_EQ(service.requests_to("POST remote/devices/current").at(0).header("Authorization"), "Bearer acc-2");
  EXPECT_EQ(store.stored("refresh-token"), "ref-2");
  EXPECT_EQ(access_token(auth).value().view(), "acc-2");
}

TEST_F(Restore, WithoutSavedEmailUsesTheEmptyText) {
  store.put("refresh-token", "r");
  save_verified_device();
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});
  const Answer answer = call("auth_restore");
  EXPECT_EQ(json::parse(answer.json)["email"], "");
  EXPECT_EQ(json::parse(answer.json)["authenticated"], true);
}

TEST_F(Restore, NothingSavedAnswersSignedOutAndKeepsTheSession) {
  hold_old_session();
  EXPECT_EQ(call("auth_restore").json, signed_out_json);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_TRUE(read_auth_snapshot(auth).authenticated);
}

TEST_F(Restore, RefusedTokenForgetsTheAccountButNotTheDevice) {
  save_account();
  save_verified_device();
  hold_old_session();
  service.route("POST auth/refresh", {.status = 401});

  EXPECT_EQ(call("auth_restore").json, signed_out_json);
  EXPECT_EQ(store.stored("refresh-token"), std::nullopt);
  EXPECT_EQ(store.stored("account-email"), std::nullopt);
  EXPECT_EQ(store.stored("device-id"), "dev-9");
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated);
}

TEST_F(Restore, RefusedTokenThatCannotBeForgottenKeepsTheSession) {
  save_account();
  hold_old_session();
  service.route("POST auth/refresh", {.status = 401});
  store.fail(Operation::remove, "refresh-token", "locked");
  EXPECT_EQ(call("auth_restore").json, error_json(AppError::credential("locked")));
  EXPECT_TRUE(read_auth_snapshot(auth).authenticated);
}

struct ExchangeFailure {
  std::string name;
  ScriptedResponse answer;
  AppError expected;
};

class FailedExchange : public Restore, public ::testing::WithParamInterface<ExchangeFailure> {};

TEST_P(FailedExchange, ChangesNothing) {
  save_account();
  hold_old_session();
  service.route("POST auth/refresh", GetParam().answer);
  const Answer answer = call("auth_restore");
  EXPECT_EQ(answer.json, error_json(GetParam().expected));
  EXPECT_FALSE(wrote_anything());
  EXPECT_EQ(access_token(auth).value().view(), "old-token");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FailedExchange,
    ::testing::Values(
        ExchangeFailure{"ServerError", {.status = 503}, AppError::api("Brenvoly is temporarily unavailable. Please try again later.")},
        ExchangeFailure{"MessageEchoesTheToken",
                        {.status = 400, .body = R"({"detail":"token  ref-0  is malformed"})"},
                        AppError::api("token [redacted] is malformed")},
        ExchangeFailure{"NotATokenResponse", {.body = R"({"access_token":"a"})"},
                        AppError::invalid_response("error decoding response body")}),
    [](const auto& info) { return info.param.name; });

TEST_F(Restore, UnreachableServiceIsANetworkError) {
  save_account();
  service.route("POST auth/refresh", {.delivery = Delivery::reset});
  EXPECT_EQ(json::parse(call("auth_restore").json)["kind"], "network");
  EXPECT_EQ(store.stored("refresh-token"), " ref-0 ");
}

TEST_F(Restore, IncompleteDeviceKeepsTheRotatedToken) {
  save_account();
  store.put("device-id", "d");
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});
  EXPECT_EQ(call("auth_restore").json,
            error_json(AppError::device_registration(std::string(incomplete_device_identity_message))));
  EXPECT_EQ(store.stored("refresh-token"), "ref-2");
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated);
}

TEST_F(Restore, RotatedTokenNotSavedStoresNoSession) {
  save_account();
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});
  store.fail(Operation::write, "refresh-token", "could not store ref-2");
  EXPECT_EQ(call("auth_restore").json, error_json(AppError::credential("could not store [redacted]")));
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated);
}

TEST_F(Restore, ConcurrentRestoresExchangeTheTokenOnce) {
  save_account();
  save_verified_device();
  // Answered late enough that the other two restores reach the lock while the first holds it,
  // even on a busy machine: when they get there cannot be observed.
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2"), .delay = std::chrono::seconds(2)});

  std::vector<AnswerRecorder> windows(3);
  for (auto& window : windows) ASSERT_TRUE(dispatch_command(app, window.call("auth_restore", json::object())));
  for (auto& window : windows) {
    const auto answer = window.wait_for_answer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(json::parse(answer->json)["authenticated"], true) << answer->json;
  }
  EXPECT_EQ(service.requests_to("POST auth/refresh").size(), 1u);
  EXPECT_EQ(store.stored("refresh-token"), "ref-2");
}

TEST_F(Restore, RestoresInARowSendTheRotatedToken) {
  save_account();
  save_verified_device();
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});
  call("auth_restore");
  call("auth_restore");
  const auto exchanges = service.requests_to("POST auth/refresh");
  ASSERT_EQ(exchanges.size(), 2u);
  EXPECT_EQ(exchanges[1].body, R"({"refresh_token":"ref-2"})");
}

// ---- sign-out ----

class SignOut : public Restore {};

TEST_F(SignOut, SendsTheNoticeAndForgetsTheAccountButNotTheDevice) {
  save_account();
  store.put("device-id", "d");
  hold_old_session();
  service.route("POST auth/logout", {.status = 500});

  EXPECT_EQ(call("auth_logout").json, signed_out_json);
  const auto notice = service.requests_to("POST auth/logout").at(0);
  EXPECT_EQ(notice.body, R"({"refresh_token":" ref-0 "})");
  EXPECT_EQ(notice.header("Authorization"), std::nullopt);
  EXPECT_EQ(store.stored("refresh-token"), std::nullopt);
  EXPECT_EQ(store.stored("account-email"), std::nullopt);
  EXPECT_EQ(store.stored("device-id"), "d");
  EXPECT_EQ(call("auth_snapshot").json, signed_out_json);
}

TEST_F(SignOut, UnreachableServiceStillSignsOut) {
  save_account();
  hold_old_session();
  service.route("POST auth/logout", {.delivery = Delivery::reset});
  EXPECT_EQ(call("auth_logout").json, signed_out_json);
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated);
}

TEST_F(SignOut, WithoutSavedTokenSendsNothing) {
  EXPECT_EQ(call("auth_logout").json, signed_out_json);
  EXPECT_EQ(call("auth_logout").json, signed_out_json);
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(SignOut, RestoreUnderWayFinishesBeforeTheSignOutSoItsSessionDoesNotOutliveIt) {
  save_account();
  save_verified_device();
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2"), .delay = std::chrono::milliseconds(500)});
  service.route("POST auth/logout", {});

  AnswerRecorder restoring;
  AnswerRecorder signing_out;
  ASSERT_TRUE(dispatch_command(app, restoring.call("auth_restore", json::object())));
  wait_for_request("POST auth/refresh");
  ASSERT_TRUE(dispatch_command(app, signing_out.call("auth_logout", json::object())));

  const auto restored = restoring.wait_for_answer();
  const auto signed_out = signing_out.wait_for_answer();
  ASSERT_TRUE(restored.has_value());
  ASSERT_TRUE(signed_out.has_value());
  EXPECT_EQ(json::parse(restored->json)["authenticated"], true) << restored->json;
  EXPECT_EQ(signed_out->json, signed_out_json);
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated) << "the restore stored its session after the sign-out";
  EXPECT_EQ(store.stored("refresh-token"), std::nullopt);
  EXPECT_EQ(store.stored("account-email"), std::nullopt);
  // The sign-out presented the token the restore had just rotated.
  ASSERT_EQ(service.requests_to("POST auth/logout").size(), 1u);
  EXPECT_EQ(service.requests_to("POST auth/logout").at(0).body, R"({"refresh_token":"ref-2"})");
}

TEST_F(SignOut, WaitsForTheAccountFlowLock) {
  save_account();
  hold_old_session();
  service.route("POST auth/logout", {});
  std::optional<AccountFlowLock> held(auth.lock_account_flows());

  AnswerRecorder signing_out;
  ASSERT_TRUE(dispatch_command(app, signing_out.call("auth_logout", json::object())));
  EXPECT_FALSE(signing_out.wait_for_answer(std::chrono::seconds(1)).has_value());
  EXPECT_TRUE(read_auth_snapshot(auth).authenticated);
  EXPECT_TRUE(service.requests().empty());

  held.reset();
  const auto signed_out = signing_out.wait_for_answer();
  ASSERT_TRUE(signed_out.has_value());
  EXPECT_EQ(signed_out->json, signed_out_json);
}

struct SignOutStoreFailure {
  std::string name;
  Operation operation;
  std::string key;
  bool notice_sent;
};

class SignOutStoreFails : public SignOut, public ::testing::WithParamInterface<SignOutStoreFailure> {};

TEST_P(SignOutStoreFails, KeepsTheSession) {
  save_account();
  hold_old_session();
  service.route("POST auth/logout", {});
  store.fail(GetParam().operation, GetParam().key, "locked");
  EXPECT_EQ(call("auth_logout").json, error_json(AppError::credential("locked")));
  EXPECT_TRUE(read_auth_snapshot(auth).authenticated);
  EXPECT_EQ(service.requests().size(), GetParam().notice_sent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Failures, SignOutStoreFails,
                         ::testing::Values(SignOutStoreFailure{"ReadingToken", Operation::read, "refresh-token", false},
                                           SignOutStoreFailure{"DeletingToken", Operation::remove, "refresh-token", true},
                                           SignOutStoreFailure{"DeletingEmail", Operation::remove, "account-email", true}),
                         [](const auto& info) { return info.param.name; });

// ---- the read-only views ----

TEST_F(Restore, WithoutASessionTheViewsSaySo) {
  EXPECT_EQ(call("auth_snapshot").json, signed_out_json);
  const Answer device = call("get_registered_device_info");
  EXPECT_EQ(device.outcome, Outcome::rejected);
  EXPECT_EQ(device.json, R"({"kind":"authentication_required"})");
}

}  // namespace
}  // namespace brenvoly
