#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "account/account_fixture.h"
#include "auth/device_registration.h"
#include "commands/account_commands.h"
#include "commands/command_arguments.h"
#include "lib/build_config.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using Operation = MemoryCredentialStore::Operation;

class SignIn : public AccountFixture {};

TEST(PasswordArgument, IsTakenOutOfTheCallsArgumentsLeavingNoCopyBehind) {
  const std::vector<ArgumentSpec> parameters{{"email", ArgumentType::text}, {"password", ArgumentType::text}};
  const std::string password = "a password longer than any small-string buffer";
  json call_arguments = {{"email", "ada@example.test"}, {"password", password}};
  const char* sent_bytes = call_arguments["password"].get_ref<const std::string&>().data();

  auto arguments = resolve_arguments("auth_login", parameters, std::move(call_arguments));
  ASSERT_TRUE(arguments) << arguments.error();
  EXPECT_EQ(arguments->get<std::string>("password").data(), sent_bytes) << "the call's text was copied";

  const SecretText secret = take_secret_argument(*arguments, "password");
  EXPECT_EQ(secret.view(), password);
  EXPECT_EQ(arguments->get<std::string>("password"), "") << "an unwiped copy stays with the call";
}

TEST_F(SignIn, RegistersANewDeviceAndStoresTheSession) {
  serve_sign_in();
  const Answer answer = login("  Ada@EXAMPLE.test\u3000", " pä ss+&");

  ASSERT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  const std::string device =
      R"({"deviceId":"pub-1","deviceName":"Registered Name","platform":"linux","hostname":"Desk",)"
      R"("appVersion":")" + std::string(build::version) + R"(","relayRegion":"Not available","relayConnected":false})";
  EXPECT_EQ(answer.json, R"({"authenticated":true,"email":"ada@example.test","device":)" + device + "}");
  EXPECT_EQ(call("get_registered_device_info").json, device);

  const auto sign_in = service.requests_to("POST auth/login").at(0);
  EXPECT_EQ(sign_in.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(sign_in.header("Authorization"), std::nullopt);
  EXPECT_EQ(sign_in.body, "username=ada%40example.test&password=+p%C3%A4+ss%2B%26");

  const auto registration = service.requests_to("POST remote/devices/register").at(0);
  EXPECT_EQ(registration.header("Authorization"), "Bearer acc-1");
  EXPECT_EQ(registration.body, R"({"device_name":"Desk","platform":"linux","platform_version":null,"app_version":")" +
                                   std::string(build::version) + R"(","device_fingerprint":")" +
                                   *store.stored("device-fingerprint") + R"("})");

  EXPECT_EQ(store.stored("refresh-token"), "ref-1");
  EXPECT_EQ(store.stored("account-email"), "ada@example.test");
  EXPECT_EQ(store.stored("device-id"), "pub-1");
  EXPECT_EQ(store.stored("registration-secret"), "secret-1");
  EXPECT_EQ(access_token(auth).value().view(), "acc-1");
}

TEST_F(SignIn, VerifiesTheSavedDeviceWithoutWritingIt) {
  serve_sign_in();
  save_verified_device();
  store.put("device-id", " dev-9 ");
  service.route("POST remote/devices/%20dev-9%20/heartbeat", {.body = device_json("dev-9", "in_session")});

  const Answer answer = login();

  ASSERT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(service.routes(), (std::vector<std::string>{"POST auth/login", "POST remote/devices/current",
                                                        "POST remote/devices/%20dev-9%20/heartbeat",
                                                        "POST remote/passcodes/status"}));
  EXPECT_EQ(service.requests().at(1).body, R"({"public_device_id":" dev-9 ","registration_secret":"secret-9"})");
  const json snapshot = json::parse(answer.json);
  EXPECT_EQ(snapshot["device"]["appVersion"], "0.9.0");
  EXPECT_EQ(snapshot["device"]["relayConnected"], true);
  EXPECT_EQ(store.stored("device-id"), " dev-9 ");
  for (const auto& call : store.calls()) {
    if (call.operation != Operation::read) {
      EXPECT_TRUE(call.key == "refresh-token" || call.key == "account-email") << call.key;
    }
  }
}

TEST_F(SignIn, ReplacesAnEarlierSession) {
  store_session(auth, "old@example.test", {}, SecretText(std::string("old-token")));
  serve_sign_in();
  ASSERT_EQ(login().outcome, Outcome::resolved);
  EXPECT_EQ(access_token(auth).value().view(), "acc-1");
  EXPECT_EQ(read_auth_snapshot(auth).email, "ada@example.test");
}

// ---- the sign-in request fails: nothing written, an earlier session stays ----

struct RefusedCase {
  std::string name;
  ScriptedResponse answer;
  AppError expected;
};

class RefusedSignIn : public SignIn, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedSignIn, AnswersALoginErrorAndKeepsEverything) {
  store_session(auth, "old@example.test", {}, SecretText(std::string("old-token")));
  service.route("POST auth/login", GetParam().answer);

  const Answer answer = login(" \t ");

  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, error_json(GetParam().expected));
  EXPECT_FALSE(wrote_anything());
  EXPECT_EQ(access_token(auth).value().view(), "old-token");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedSignIn,
    ::testing::Values(
        RefusedCase{"WrongPassword", {.status = 401}, AppError::login("The email or password is incorrect.")},
        RefusedCase{"Forbidden", {.status = 403}, AppError::login("This account is not currently allowed to sign in.")},
        RefusedCase{"BlankEmailRefused",
                    {.status = 422, .body = R"({"detail":[{"msg":"email is required"}]})"},
                    AppError::login("email is required")},
        RefusedCase{"Unreachable",
                    {.delivery = Delivery::reset},
                    AppError::login("Brenvoly could not reach the server. Check your connection and try again.")},
        RefusedCase{"MissingRefreshToken",
                    {.body = R"({"access_token":"a","token_type":"bearer"})"},
                    AppError::login("error decoding response body")},
        RefusedCase{"DoubledField",
                    {.body = R"({"access_token":"a","access_token":"b","refresh_token":"r","token_type":"t"})"},
                    AppError::login("error decoding response body")}),
    [](const auto& info) { return info.param.name; });

// ---- the device step fails: the new credentials stay, no session ----

struct DeviceStepCase {
  std::string name;
  std::function<void(SignIn&)> arrange;
  std::string message;
};

class FailedDeviceStep : public SignIn, public ::testing::WithParamInterface<DeviceStepCase> {};

TEST_P(FailedDeviceStep, AnswersDeviceRegistrationWithoutASession) {
  serve_sign_in();
  GetParam().arrange(*this);

  const Answer answer = login();

  EXPECT_EQ(answer.json, error_json(AppError::device_registration(GetParam().message)));
  EXPECT_EQ(store.stored("refresh-token"), "ref-1");
  EXPECT_EQ(store.stored("account-email"), "ada@example.test");
  EXPECT_FALSE(read_auth_snapshot(auth).authenticated);
  EXPECT_EQ(answer.json.find("secret-1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedDeviceStep,
    ::testing::Values(
        DeviceStepCase{"FingerprintWithoutProof", [](SignIn& t) { t.store.put("device-fingerprint", "fp"); },
                       "This device was registered previously, but its saved security credentials are incomplete. "
                       "Repair the device registration to continue."},
        DeviceStepCase{"ProofWithoutFingerprint",
                       [](SignIn& t) {
                         t.store.put("device-id", "d");
                         t.store.put("registration-secret", "s");
                       },
                       std::string(incomplete_device_identity_message)},
        DeviceStepCase{"SavedDeviceRefused",
                       [](SignIn& t) {
                         t.save_verified_device();
                         t.service.route("POST remote/devices/current", {.status = 401});
                       },
                       std::string(unverified_device_message)},
        DeviceStepCase{"HeartbeatRefused",
                       [](SignIn& t) {
                         t.save_verified_device();
                         t.service.route("POST remote/devices/dev-9/heartbeat", {.status = 500});
                       },
                       std::string(unverified_heartbeat_message)},
        DeviceStepCase{"RegistrationUnauthorised",
                       [](SignIn& t) { t.service.route("POST remote/devices/register", {.status = 401}); },
                       "Your sign-in session expired before device setup completed. Sign in again."},
        DeviceStepCase{"RegistrationWithoutSecret",
                       [](SignIn& t) {
                         json reply = json::parse(registration_json("pub-1", "secret-1"));
                         reply.erase("registration_secret");
                         t.service.route("POST remote/devices/register", {.body = reply.dump()});
                       },
                       "error decoding response body"},
        DeviceStepCase{"ProofNotSaved",
                       [](SignIn& t) {
                         t.store.fail(Operation::write, "device-id", "keyring said secret-1 is locked");
                       },
                       "Secure credential storage failed: keyring said [redacted] is locked"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignIn, ProofNotSavedLeavesNoHalfIdentity) {
  serve_sign_in();
  store.fail(Operation::write, "device-id", "locked");
  login();
  EXPECT_EQ(store.stored("device-id"), std::nullopt);
  EXPECT_EQ(store.stored("registration-secret"), std::nullopt);
}

TEST_F(SignIn, TokenNotSavedEndsBeforeTheEmail) {
  serve_sign_in();
  store.fail(Operation::write, "refresh-token", "store is locked");
  const Answer answer = login();
  EXPECT_EQ(answer.json, error_json(AppError::credential("store is locked")));
  EXPECT_EQ(store.stored("account-email"), std::nullopt);
  EXPECT_EQ(service.routes(), std::vector<std::string>{"POST auth/login"});
}

// ---- sign-up ----

class SignUp : public AccountFixture {
 protected:
  Answer sign_up() {
    return call("auth_signup",
                {{"firstName", " Ada  Mary\t"}, {"lastName", "\u00a0Byron "}, {"email", " ADA@X.TEST"}, {"password", " ü "}});
  }
};

TEST_F(SignUp, CreatesTheAccountAndForgetsTheDevice) {
  service.route("POST auth/signup", {.status = 201});
  store.put("device-id", "d");
  store.put("registration-secret", "s");
  store.put("device-fingerprint", "f");
  store.put("refresh-token", "r");
  store.put("account-email", "e");

  const Answer answer = sign_up();

  EXPECT_EQ(answer.outcome, Outcome::resolved);
  EXPECT_EQ(answer.json, "null");
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, R"({"email":"ada@x.test","first_name":"Ada  Mary","last_name":"Byron",)"
                          R"("otp_channel":"email","password":" ü ","role":"client"})");
  for (const char* key : {"device-id", "registration-secret", "device-fingerprint"}) {
    EXPECT_EQ(store.stored(key), std::nullopt) << key;
  }
  EXPECT_EQ(store.stored("refresh-token"), "r");
  EXPECT_EQ(store.stored("account-email"), "e");
}

TEST_F(SignUp, WaitsForASignInSettingUpTheDeviceAndThenForgetsThatDevice) {
  service.route("POST auth/login", {.body = token_json("acc-1", "ref-1")});
  service.route("POST remote/devices/register",
                {.body = registration_json("pub-1", "secret-1"), .delay = std::chrono::milliseconds(500)});
  service.route("POST auth/signup", {.status = 201});

  AnswerRecorder signing_in;
  AnswerRecorder signing_up;
  ASSERT_TRUE(dispatch_command(
      app, signing_in.call("auth_login", {{"email", "ada@example.test"}, {"password", "pw"}})));
  wait_for_request("POST remote/devices/register");
  ASSERT_TRUE(dispatch_command(app, signing_up.call("auth_signup", {{"firstName", "Ada"},
                                                                    {"lastName", "Byron"},
                                                                    {"email", "new@example.test"},
                                                                    {"password", "pw"}})));

  const auto signed_in = signing_in.wait_for_answer();
  const auto signed_up = signing_up.wait_for_answer();
  ASSERT_TRUE(signed_in.has_value());
  ASSERT_TRUE(signed_up.has_value());
  EXPECT_EQ(signed_in->outcome, Outcome::resolved) << signed_in->json;
  EXPECT_EQ(signed_up->json, "null");
  EXPECT_EQ(service.routes().back(), "POST auth/signup");
  // The whole identity the sign-in saved is forgotten, not the part saved before the sign-up ran.
  for (const char* key : {"device-id", "registration-secret", "device-fingerprint"}) {
    EXPECT_EQ(store.stored(key), std::nullopt) << key;
  }
}

TEST_F(SignUp, WaitsForTheAccountFlowLock) {
  service.route("POST auth/signup", {.status = 201});
  store.put("device-id", "d");
  std::optional<AccountFlowLock> held(auth.lock_account_flows());

  AnswerRecorder signing_up;
  ASSERT_TRUE(dispatch_command(app, signing_up.call("auth_signup", {{"firstName", "Ada"},
                                                                    {"lastName", "Byron"},
                                                                    {"email", "new@example.test"},
                                                                    {"password", "pw"}})));
  EXPECT_FALSE(signing_up.wait_for_answer(std::chrono::seconds(1)).has_value());
  EXPECT_EQ(store.stored("device-id"), "d");

  held.reset();
  const auto signed_up = signing_up.wait_for_answer();
  ASSERT_TRUE(signed_up.has_value());
  EXPECT_EQ(signed_up->json, "null");
  EXPECT_EQ(store.stored("device-id"), std::nullopt);
}

struct SignUpFailure {
  std::string name;
  ScriptedResponse answer;
  AppError expected;
};

class RefusedSignUp : public SignUp, public ::testing::WithParamInterface<SignUpFailure> {};

TEST_P(RefusedSignUp, AnswersALoginErrorAndKeepsTheDevice) {
  store.put("device-id", "d");
  service.route("POST auth/signup", GetParam().answer);
  const Answer answer = sign_up();
  EXPECT_EQ(answer.json, error_json(GetParam().expected));
  EXPECT_EQ(store.stored("device-id"), "d");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedSignUp,
    ::testing::Values(
        SignUpFailure{"Invalid",
                      {.status = 422, .body = R"({"detail":[{"msg":"Password too short"}]})"},
                      AppError::login("Password too short")},
        SignUpFailure{"Unauthorised",
                      {.status = 401},
                      AppError::login("Your sign-in session expired before device setup completed. Sign in again.")},
        SignUpFailure{"Unreachable",
                      {.delivery = Delivery::reset},
                      AppError::login("Brenvoly could not reach the server. Check your connection and try again.")}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignUp, DeviceEntryNotDeletedIsACredentialError) {
  service.route("POST auth/signup", {.status = 201});
  store.put("device-id", "d");
  store.put("registration-secret", "s");
  store.fail(Operation::remove, "device-id", "store is locked");
  EXPECT_EQ(sign_up().json, error_json(AppError::credential("store is locked")));
}

}  // namespace
}  // namespace brenvoly
