#include "auth/session_renewal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "account/account_fixture.h"
#include "api/api_client.h"
#include "api/service_endpoint.h"

namespace brenvoly {
namespace {

using Operation = MemoryCredentialStore::Operation;

class SessionRenewal : public AccountFixture {
 protected:
  expected<RenewedSession, RenewalFailure> renew() {
    HttpClient client = build_api_client(service_endpoint().client_options);
    return renew_saved_session(store, auth, client);
  }
};

TEST_F(SessionRenewal, SavesTheRotatedTokenAndGivesTheSavedEmail) {
  store.put("refresh-token", "ref-1");
  store.put("account-email", "ada@example.test");
  service.route("POST auth/refresh", {.body = token_json("acc-2", "ref-2")});

  const auto renewed = renew();

  ASSERT_TRUE(renewed);
  EXPECT_EQ(renewed->access.view(), "acc-2");
  EXPECT_EQ(renewed->refresh.view(), "ref-2");
  EXPECT_EQ(renewed->email, "ada@example.test");
  EXPECT_EQ(store.stored("refresh-token"), "ref-2");
}

// Each way the renewal stops, and the step the flows tell apart by.
struct StopCase {
  std::string name;
  bool token_saved;
  ScriptedResponse answer;
  std::optional<std::string> write_failure;  // the store's text when saving the rotated token
  RenewalFailureStep step;
  AppError error;
  std::optional<std::string> refresh_token_left;
};

class RenewalStop : public SessionRenewal, public ::testing::WithParamInterface<StopCase> {};

TEST_P(RenewalStop, NamesTheStepAndKeepsTheTokensOutOfTheError) {
  const StopCase& row = GetParam();
  if (row.token_saved) store.put("refresh-token", "ref-1");
  service.route("POST auth/refresh", row.answer);
  if (row.write_failure) store.fail(Operation::write, "refresh-token", *row.write_failure);

  const auto renewed = renew();

  ASSERT_FALSE(renewed);
  EXPECT_EQ(renewed.error().step, row.step);
  EXPECT_EQ(error_json(renewed.error().error), error_json(row.error));
  EXPECT_EQ(store.stored("refresh-token"), row.refresh_token_left);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, RenewalStop,
    ::testing::Values(
        StopCase{"NothingSaved", false, {}, std::nullopt, RenewalFailureStep::signed_out,
                 AppError::authentication_required(), std::nullopt},
        StopCase{"RefusedTokenIsForgotten", true, {.status = 401}, std::nullopt, RenewalFailureStep::signed_out,
                 AppError::session_expired(), std::nullopt},
        StopCase{"ServiceFailureEchoingTheToken", true,
                 {.status = 400, .body = R"({"detail":"token ref-1 is malformed"})"}, std::nullopt,
                 RenewalFailureStep::exchange, AppError::api("token [redacted] is malformed"), "ref-1"},
        StopCase{"RotatedTokenNotSaved", true, {.body = token_json("acc-2", "ref-2")},
                 "could not store ref-2 for acc-2", RenewalFailureStep::store,
                 AppError::credential("could not store [redacted] for [redacted]"), "ref-1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
