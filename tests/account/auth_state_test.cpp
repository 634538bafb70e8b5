#include "auth/auth_state.h"

#include <gtest/gtest.h>

#include "auth/email_normalization.h"
#include "lib/secret_text.h"

namespace brenvoly {
namespace {

const DeviceInfo device{"1", "Desk", "linux", "desk", "0.1.0", "Not available", true};

TEST(AuthState, HoldsAtMostOneSession) {
  AuthState state;
  EXPECT_EQ(access_token(state).error(), AppError::authentication_required());
  EXPECT_EQ(write_auth_snapshot(read_auth_snapshot(state)), R"({"authenticated":false,"email":null,"device":null})");

  store_session(state, "", device, SecretText(std::string("first")));
  store_session(state, "", device, SecretText(std::string("second")));
  EXPECT_EQ(access_token(state).value().view(), "second");
  EXPECT_EQ(write_auth_snapshot(read_auth_snapshot(state)),
            R"({"authenticated":true,"email":"","device":{"deviceId":"1","deviceName":"Desk","platform":"linux",)"
            R"("hostname":"desk","appVersion":"0.1.0","relayRegion":"Not available","relayConnected":true}})");

  clear_session(state);
  clear_session(state);
  EXPECT_FALSE(read_auth_snapshot(state).authenticated);
}

TEST(SecretText, TakesTheTextOverAndWipesIt) {
  std::string source = "a token longer than the small-string buffer";
  SecretText secret(std::move(source));
  EXPECT_EQ(secret.view(), "a token longer than the small-string buffer");
  EXPECT_TRUE(source.empty());

  SecretText copy = secret;
  secret.wipe();
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(copy.view(), "a token longer than the small-string buffer");
}

TEST(WipeText, ZeroesTheSpareCapacityToo) {
  std::string text(40, 'x');
  text.resize(3);
  const char* storage = text.data();
  wipe_text(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(storage, text.data());
  EXPECT_EQ(std::string_view(storage, 40), std::string(40, '\0'));
}

struct EmailCase {
  std::string name;
  std::string typed;
  std::string normalized;
};

class EmailNormalization : public ::testing::TestWithParam<EmailCase> {};

TEST_P(EmailNormalization, TrimsUnicodeSpaceAndLowerCasesFully) {
  EXPECT_EQ(normalize_email(GetParam().typed), GetParam().normalized);
}

INSTANTIATE_TEST_SUITE_P(
    Emails, EmailNormalization,
    ::testing::Values(EmailCase{"AsciiAroundSpaces", " \tAda@Example.TEST\n", "ada@example.test"},
                      EmailCase{"UnicodeSpaces", "\u00a0\u2003ada@x.test\u3000\u2028", "ada@x.test"},
                      EmailCase{"InnerSpaceKept", "a da@x", "a da@x"},
                      EmailCase{"FinalSigma", "ΟΔΟΣ@X", "οδος@x"},
                      EmailCase{"DottedCapitalI", "\u0130@x", "i\u0307@x"},
                      EmailCase{"OnlySpace", " \u00a0 ", ""}, EmailCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
