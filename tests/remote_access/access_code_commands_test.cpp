// This device's access code: its status, a first or replaced code, and its withdrawal.

#include <gtest/gtest.h>

#include "remote_access/service_exchange.h"

namespace brenvoly {
namespace {

INSTANTIATE_TEST_SUITE_P(
    AccessCodes, ServiceExchange,
    ::testing::Values(
        ExchangeCase{"StatusWithOnlyActiveHasEveryKey",
                     {"remote_passcode_status"},
                     {{"POST remote/passcodes/status", proof_body, {.body = R"({"active":true})"}}},
                     R"({"active":true,"passcode":null,"expires_at":null,"locked_until":null})"},
        ExchangeCase{"StatusPassesALockAndAPastExpiryOnUnchanged",
                     {"remote_passcode_status"},
                     {{"POST remote/passcodes/status",
                       proof_body,
                       {.body = R"({"locked_until":"2999-01-01T00:00:00Z","expires_at":"2000-01-01T00:00:00Z",)"
                                R"("passcode":" ab-cd ","active":false})"}}},
                     R"({"active":false,"passcode":" ab-cd ","expires_at":"2000-01-01T00:00:00Z",)"
                     R"("locked_until":"2999-01-01T00:00:00Z"})"},
        ExchangeCase{"FirstCode",
                     {"remote_passcode_generate", {{"refresh", false}}},
                     {{"POST remote/passcodes", proof_body, {.body = R"({"expires_at":"e","passcode":"ABCD2345"})"}}},
                     R"({"passcode":"ABCD2345","expires_at":"e"})"},
        ExchangeCase{"ReplacedCode",
                     {"remote_passcode_generate", {{"refresh", true}}},
                     {{"POST remote/passcodes/refresh", proof_body, {.body = R"({"passcode":"WXYZ6789"})"}}},
                     R"({"passcode":"WXYZ6789","expires_at":null})"},
        ExchangeCase{"RevokeWithNoContent",
                     {"remote_passcode_revoke"},
                     {{"DELETE remote/passcodes/current", proof_body, {.status = 204}}},
                     "null"},
        ExchangeCase{"RevokeDoesNotReadItsAnswer",
                     {"remote_passcode_revoke"},
                     {{"DELETE remote/passcodes/current", proof_body, {.body = "<html>ok</html>"}}},
                     "null"}),
    exchange_name);

INSTANTIATE_TEST_SUITE_P(
    AccessCodes, UndecodableAnswer,
    ::testing::Values(UndecodableCase{"StatusWithoutActive", {"remote_passcode_status"}, R"({"passcode":"ABCD2345"})"},
                      UndecodableCase{"StatusWithActiveAsText", {"remote_passcode_status"}, R"({"active":"true"})"},
                      UndecodableCase{"StatusWithAKeyTwice", {"remote_passcode_status"},
                                      R"({"active":true,"active":false})"},
                      UndecodableCase{"CodeMissing", {"remote_passcode_generate", {{"refresh", true}}},
                                      R"({"expires_at":"e"})"}),
    undecodable_name);

class AccessCodes : public RemoteFixture {};

TEST_F(AccessCodes, AFailedGenerationIsNotTriedOnTheOtherPath) {
  service.answer_all({.status = 500});
  for (const bool refresh : {false, true}) {
    EXPECT_EQ(call("remote_passcode_generate", {{"refresh", refresh}}).json,
              error_json(AppError::remote_api("remote_api_error: Remote service request failed")));
  }
  EXPECT_EQ(service.routes(), (std::vector<std::string>{"POST remote/passcodes", "POST remote/passcodes/refresh"}));
}

}  // namespace
}  // namespace brenvoly
