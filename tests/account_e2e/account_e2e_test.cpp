#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "account_e2e/scoped_stand_in.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/recording_app.h"
#include "support/awaited_command.h"

namespace brenvoly {
namespace {

using nlohmann::json;

TEST(AccountAgainstTheStandIn, SignUpSignInRestartAndRestore) {
  const auto entry = DevserviceProcess::entry_point();
  if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
  ScopedStandIn stand_in(*entry);

  // The credentials outlive the first process, as the keyring does.
  MemoryCredentialStore keyring;
  {
    RecordingApp first;
    call_resolved(first, "auth_signup",
                  {{"firstName", " Ada "}, {"lastName", "Byron"}, {"email", " Ada@Example.TEST "}, {"password", "Pässword-123!"}});
    const json signed_in =
        call_resolved(first, "auth_login", {{"email", "ada@example.test"}, {"password", "Pässword-123!"}});
    EXPECT_EQ(signed_in["authenticated"], true);
    EXPECT_EQ(signed_in["email"], "ada@example.test");
    EXPECT_EQ(signed_in["device"]["hostname"], "E2E Desk");
    for (const char* key : {"refresh-token", "account-email", "device-id", "registration-secret", "device-fingerprint"}) {
      const auto value = first.memory_credentials().stored(key);
      ASSERT_TRUE(value.has_value()) << key;
      keyring.put(key, *value);
    }
  }

  RecordingApp restarted;
  for (const char* key : {"refresh-token", "account-email", "device-id", "registration-secret", "device-fingerprint"}) {
    restarted.memory_credentials().put(key, *keyring.stored(key));
  }
  const json restored = call_resolved(restarted, "auth_restore");
  EXPECT_EQ(restored["authenticated"], true);
  EXPECT_EQ(restored["email"], "ada@example.test");
  EXPECT_EQ(restored["device"]["deviceId"], *keyring.stored("device-id"));
  EXPECT_NE(restarted.memory_credentials().stored("refresh-token"), keyring.stored("refresh-token"));

  EXPECT_EQ(call_resolved(restarted, "auth_logout")["authenticated"], false);
  // Strict mode answers 400 to a request that breaks a wire rule.
  const json log = stand_in.service.request_log();
  ASSERT_TRUE(log.is_array());
  EXPECT_GE(log.size(), 5u);
  for (const auto& request : log) EXPECT_LT(request.at("status").get<int>(), 400) << request.dump();
}

TEST(AccountAgainstTheStandIn, SignInsBeyondTheAccountsLimitGetTheServicesMessage) {
  const auto entry = DevserviceProcess::entry_point();
  if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
  ScopedStandIn stand_in(*entry, {"--sign-in-attempts", "2"});
  RecordingApp app;
  call_resolved(app, "auth_signup",
                {{"firstName", "Ada"}, {"lastName", "Byron"}, {"email", "ada@example.test"}, {"password", "Pässword-123!"}});

  const auto sign_in = [&](const std::string& password) {
    return call_rejected(app, "auth_login", {{"email", "ada@example.test"}, {"password", password}});
  };
  const json wrong = {{"kind", "login"}, {"message", "The email or password is incorrect."}};
  EXPECT_EQ(sign_in("Wrong-123!"), wrong);
  EXPECT_EQ(sign_in("Wrong-123!"), wrong);
  // The right password too, once the account used up its attempts.
  EXPECT_EQ(sign_in("Pässword-123!"),
            json({{"kind", "login"},
                  {"message", "Too many sign-in attempts for this account. Wait a minute and try again."}}));
}

}  // namespace
}  // namespace brenvoly
