#include "api/app_error.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

struct ErrorCase {
  AppError error;
  std::string serialized;
  std::string display;
  std::string user_message;
};

class AppErrorTexts : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AppErrorTexts, SerializeDisplayAndUserMessage) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(serialize_app_error(c.error), c.serialized);
  EXPECT_EQ(display_app_error(c.error), c.display);
  EXPECT_EQ(user_error_message(c.error), c.user_message);
}

const std::string unreachable = "Brenvoly could not reach the server. Check your connection and try again.";

INSTANTIATE_TEST_SUITE_P(
    EveryKind, AppErrorTexts,
    ::testing::Values(
        ErrorCase{AppError::authentication_required(), R"({"kind":"authentication_required"})",
                  "Authentication is required.", "Authentication is required."},
        ErrorCase{AppError::session_expired(), R"({"kind":"session_expired"})",
                  "The saved session is no longer valid.",
                  "Your sign-in session expired before device setup completed. Sign in again."},
        ErrorCase{AppError::network(""), R"({"kind":"network","message":""})",
                  "The Brenvoly service could not be reached: ", unreachable},
        ErrorCase{AppError::api("Bad \"input\""), R"({"kind":"api","message":"Bad \"input\""})",
                  "Brenvoly rejected the request: Bad \"input\"", "Bad \"input\""},
        ErrorCase{AppError::login("T"), R"({"kind":"login","message":"T"})", "Login failed: T", "Login failed: T"},
        ErrorCase{AppError::device_registration("x"), R"({"kind":"device_registration","message":"x"})",
                  "Device registration failed: x", "Device registration failed: x"},
        ErrorCase{AppError::credential("locked"), R"({"kind":"credential","message":"locked"})",
                  "Secure credential storage failed: locked", "Secure credential storage failed: locked"},
        ErrorCase{AppError::invalid_response("error decoding response body"),
                  R"({"kind":"invalid_response","message":"error decoding response body"})",
                  "The server returned an invalid response: error decoding response body",
                  "error decoding response body"},
        ErrorCase{AppError::device("Device ID is missing."), R"({"kind":"device","message":"Device ID is missing."})",
                  "Local device information could not be prepared: Device ID is missing.", "Device ID is missing."},
        ErrorCase{AppError::device_recovery_unavailable(), R"({"kind":"device_recovery_unavailable"})",
                  "The previous device could not be recovered for this account.",
                  "The previous device could not be recovered for this account."},
        ErrorCase{AppError::remote_unavailable(), R"({"kind":"remote_unavailable"})",
                  "Remote relay service is not available on staging.",
                  "Remote relay service is not available on staging."},
        ErrorCase{AppError::invalid_connection_request("Unsupported request action"),
                  R"({"kind":"invalid_connection_request","message":"Unsupported request action"})",
                  "Invalid connection request: Unsupported request action",
                  "Invalid connection request: Unsupported request action"},
        ErrorCase{AppError::remote_api("not_found: Device not found"),
                  R"({"kind":"remote_api","message":"not_found: Device not found"})",
                  "Remote API request failed: not_found: Device not found",
                  "Remote API request failed: not_found: Device not found"}));

TEST(AppErrorSerialize, NonAsciiAndControlCharactersStayValidJson) {
  EXPECT_EQ(serialize_app_error(AppError::api("Zugang verweigert: \xC3\xBC\n")),
            "{\"kind\":\"api\",\"message\":\"Zugang verweigert: \xC3\xBC\\n\"}");
  // Invalid UTF-8 from a peer must not make the error unserialisable.
  EXPECT_EQ(serialize_app_error(AppError::api("\xFF")), "{\"kind\":\"api\",\"message\":\"\xEF\xBF\xBD\"}");
}

TEST(ToLoginError, MapsByKind) {
  struct Case {
    AppError given;
    std::string message;
  };
  const Case cases[] = {
      {AppError::session_expired(), "The email or password is incorrect."},
      {AppError::network("timeout"), unreachable},
      {AppError::login("T"), "Login failed: T"},
      {AppError::remote_unavailable(), "Remote relay service is not available on staging."},
      {AppError::invalid_response("error decoding response body"), "error decoding response body"},
  };
  for (const Case& c : cases) {
    AppError login = to_login_error(c.given);
    EXPECT_EQ(login.kind(), AppErrorKind::login);
    EXPECT_EQ(login.message(), c.message);
  }
}

}  // namespace
}  // namespace brenvoly
