#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "account_e2e/devservice_process.h"
#include "api/service_endpoint.h"
#include "commands/answer_recorder.h"
#include "platform/memory/memory_credential_store.h"
#include "platform/memory/recording_app.h"
#include "support/proxy_environment.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

json call(AppHandle& app, std::string name, json arguments = json::object()) {
  AnswerRecorder recorder;
  EXPECT_TRUE(dispatch_command(app, recorder.call(std::move(name), std::move(arguments))));
  const auto answer = recorder.wait_for_answer(std::chrono::seconds(60));
  if (!answer) throw std::runtime_error("the command was not answered");
  EXPECT_EQ(answer->outcome, Outcome::resolved) << answer->json;
  return json::parse(answer->json);
}

TEST(AccountAgainstTheStandIn, SignUpSignInRestartAndRestore) {
  const auto entry = DevserviceProcess::entry_point();
  if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
  ScopedUserFolders folders;
  ScopedProxyEnvironment proxies;
  ScopedEnv env;
  env.set("COMPUTERNAME", "E2E Desk");
  DevserviceProcess service(*entry);
  HttpClientOptions options;
  options.extra_trust_pem = service.authority_pem();
  override_service_endpoint(ServiceEndpoint{service.api_base_url(), options});

  // The credentials outlive the first process, as the keyring does.
  MemoryCredentialStore keyring;
  {
    RecordingApp first;
    call(first, "auth_signup",
         {{"firstName", " Ada "}, {"lastName", "Byron"}, {"email", " Ada@Example.TEST "}, {"password", "Pässword-123!"}});
    const json signed_in = call(first, "auth_login", {{"email", "ada@example.test"}, {"password", "Pässword-123!"}});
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
  const json restored = call(restarted, "auth_restore");
  EXPECT_EQ(restored["authenticated"], true);
  EXPECT_EQ(restored["email"], "ada@example.test");
  EXPECT_EQ(restored["device"]["deviceId"], *keyring.stored("device-id"));
  EXPECT_NE(restarted.memory_credentials().stored("refresh-token"), keyring.stored("refresh-token"));

  EXPECT_EQ(call(restarted, "auth_logout")["authenticated"], false);
  // Strict mode answers 400 to a request that breaks a wire rule.
  const json log = service.admin("GET", "/requests");
  ASSERT_TRUE(log.is_array());
  EXPECT_GE(log.size(), 5u);
  for (const auto& request : log) EXPECT_LT(request.at("status").get<int>(), 400) << request.dump();
  override_service_endpoint(std::nullopt);
}

TEST(AccountAgainstTheStandIn, SignInsBeyondTheAccountsLimitGetTheServicesMessage) {
  const auto entry = DevserviceProcess::entry_point();
  if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
  ScopedUserFolders folders;
  ScopedProxyEnvironment proxies;
  DevserviceProcess service(*entry, {"--sign-in-attempts", "2"});
  HttpClientOptions options;
  options.extra_trust_pem = service.authority_pem();
  override_service_endpoint(ServiceEndpoint{service.api_base_url(), options});
  RecordingApp app;
  call(app, "auth_signup",
       {{"firstName", "Ada"}, {"lastName", "Byron"}, {"email", "ada@example.test"}, {"password", "Pässword-123!"}});

  const auto sign_in = [&](const std::string& password) {
    AnswerRecorder recorder;
    EXPECT_TRUE(dispatch_command(app, recorder.call("auth_login", {{"email", "ada@example.test"}, {"password", password}})));
    const auto answer = recorder.wait_for_answer(std::chrono::seconds(60));
    EXPECT_TRUE(answer.has_value());
    EXPECT_EQ(answer->outcome, Outcome::rejected);
    return json::parse(answer->json);
  };
  const json wrong = {{"kind", "login"}, {"message", "The email or password is incorrect."}};
  EXPECT_EQ(sign_in("Wrong-123!"), wrong);
  EXPECT_EQ(sign_in("Wrong-123!"), wrong);
  // The right password too, once the account used up its attempts.
  EXPECT_EQ(sign_in("Pässword-123!"),
            json({{"kind", "login"},
                  {"message", "Too many sign-in attempts for this account. Wait a minute and try again."}}));
  override_service_endpoint(std::nullopt);
}

}  // namespace
}  // namespace brenvoly
