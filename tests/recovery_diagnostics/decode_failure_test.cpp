#include "recovery_diagnostics/decode_failure.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "recovery_diagnostics/recovery_error.h"

namespace brenvoly {
namespace {

using nlohmann::json;

// ---- decode_failure_reason ----

struct ReasonCase {
  std::string name;
  std::string error;
  std::string expected;
  friend void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeFailureReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(DecodeFailureReason, NamesAMissingFieldOrFallsBackToTheCode) {
  EXPECT_EQ(decode_failure_reason(GetParam().error), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DecodeFailureReason,
    ::testing::Values(ReasonCase{"MissingField", "missing field `recovery_nonce`", "missing_recovery_nonce"},
                      ReasonCase{"TextAfterTheNameDoesNotMatter", "missing field `expires_at` at line 1 column 2",
                                 "missing_expires_at"},
                      ReasonCase{"LettersInEitherCaseAndDigits", "missing field `Field_9`", "missing_Field_9"},
                      ReasonCase{"HyphenInTheName", "missing field `public-id`", "decode_error"},
                      ReasonCase{"NonAsciiLetterInTheName", "missing field `r\u00e9covered`", "decode_error"},
                      ReasonCase{"NoClosingBacktick", "missing field `recovered", "decode_error"},
                      ReasonCase{"EmptyName", "missing field ``", "decode_error"},
                      ReasonCase{"PrefixInAnotherCase", "Missing field `recovered`", "decode_error"},
                      ReasonCase{"PrefixNotAtTheStart", "error: missing field `recovered`", "decode_error"},
                      ReasonCase{"OtherDecodeError", "invalid type: integer `5`, expected a string", "decode_error"},
                      ReasonCase{"EmptyText", "", "decode_error"}),
    [](const auto& info) { return info.param.name; });

// ---- redact_decode_error ----

struct RedactCase {
  std::string name;
  std::string error;
  std::string body;
  std::string expected;
  friend void PrintTo(const RedactCase& c, std::ostream* out) { *out << c.name; }
};

class RedactDecodeError : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactDecodeError, ReplacesTheBodysTopLevelSecretsOnly) {
  EXPECT_EQ(redact_decode_error(GetParam().error, json::parse(GetParam().body)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RedactDecodeError,
    ::testing::Values(
        RedactCase{"RegistrationSecretEveryOccurrence", "invalid value \"s3cr3t\", expected s3cr3t-like",
                   R"({"registration_secret":"s3cr3t"})", "invalid value \"[REDACTED]\", expected [REDACTED]-like"},
        RedactCase{"NonceAndFingerprint", "nonce n0nce for fp-1",
                   R"({"recovery_nonce":"n0nce","device_fingerprint":"fp-1"})", "nonce [REDACTED] for [REDACTED]"},
        RedactCase{"LeftToRightWithoutOverlap", "aaa", R"({"registration_secret":"aa"})", "[REDACTED]a"},
        // The secret is replaced first, so the fingerprint no longer occurs whole.
        RedactCase{"KeysWorkInTurnOnTheText", "xyz", R"({"registration_secret":"xy","device_fingerprint":"xyz"})",
                   "[REDACTED]z"},
        RedactCase{"EmptyValueIsLeft", "value \"\" here", R"({"registration_secret":""})", "value \"\" here"},
        RedactCase{"NestedKeyIsLeft", "inner s3cr3t", R"({"device":{"registration_secret":"s3cr3t"}})", "inner s3cr3t"},
        // A secret of another type is redacted as the decoder shows it.
        RedactCase{"IntegerValue", "invalid type: integer `123456789012`, expected a string",
                   R"({"registration_secret":123456789012})", "invalid type: integer `[REDACTED]`, expected a string"},
        RedactCase{"NegativeIntegerValue", "invalid type: integer `-42`, expected a string",
                   R"({"recovery_nonce":-42})", "invalid type: integer `[REDACTED]`, expected a string"},
        RedactCase{"FloatingValue", "invalid type: floating point `1.5`, expected a string",
                   R"({"device_fingerprint":1.5e0})", "invalid type: floating point `[REDACTED]`, expected a string"},
        RedactCase{"BooleanValue", "invalid type: boolean `true`, expected a string",
                   R"({"recovery_nonce":true})", "invalid type: boolean `[REDACTED]`, expected a string"},
        RedactCase{"ValuesInsideAnArrayOrObject", "s3cr3t and `42` and n0nce",
                   R"({"registration_secret":["s3cr3t",{"n":42}],"recovery_nonce":{"v":["n0nce"]}})",
                   "[REDACTED] and `[REDACTED]` and [REDACTED]"},
        RedactCase{"NullShowsNothing", "invalid type: null, expected a string", R"({"recovery_nonce":null})",
                   "invalid type: null, expected a string"},
        // A string as an error quotes it, with its escapes.
        RedactCase{"EscapedString", R"(invalid type: string "a\"b\n", expected u32)",
                   R"({"registration_secret":"a\"b\n"})", R"(invalid type: string "[REDACTED]", expected u32)"},
        RedactCase{"OtherKeysAreLeft", "token abc", R"({"access_token":"abc"})", "token abc"},
        RedactCase{"BodyThatIsNoObject", "s3cr3t", R"(["s3cr3t"])", "s3cr3t"}),
    [](const auto& info) { return info.param.name; });

// ---- annotate_recovery_error ----

struct AnnotateCase {
  std::string name;
  AppError error;
  std::string expected_message;
  friend void PrintTo(const AnnotateCase& c, std::ostream* out) { *out << c.name; }
};

class AnnotateRecoveryError : public ::testing::TestWithParam<AnnotateCase> {};

TEST_P(AnnotateRecoveryError, IsADeviceErrorEndingInTheReference) {
  const AppError annotated = annotate_recovery_error(GetParam().error, "proof_persist", "credential_write_failed");

  EXPECT_EQ(annotated.kind(), AppErrorKind::device);
  EXPECT_EQ(annotated.message(),
            GetParam().expected_message + "\nRECOVERY_DIAGNOSTIC[proof_persist/credential_write_failed]");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnnotateRecoveryError,
    ::testing::Values(
        AnnotateCase{"CredentialShowsItsDisplayText", AppError::credential("keyring locked"),
                     "Secure credential storage failed: keyring locked"},
        AnnotateCase{"NetworkShowsItsDisplayText", AppError::network("timed out"),
                     "The Brenvoly service could not be reached: timed out"},
        AnnotateCase{"RemoteApiShowsItsDisplayText", AppError::remote_api("conflict: Busy"),
                     "Remote API request failed: conflict: Busy"},
        AnnotateCase{"KindWithoutMessage", AppError::session_expired(), "The saved session is no longer valid."},
        AnnotateCase{"RecoveryUnavailable", AppError::device_recovery_unavailable(),
                     "The previous device could not be recovered for this account."},
        AnnotateCase{"ApiKeepsItsMessage", AppError::api("Too many attempts."), "Too many attempts."},
        AnnotateCase{"InvalidResponseKeepsItsMessage", AppError::invalid_response("missing field `recovered`"),
                     "missing field `recovered`"},
        AnnotateCase{"DeviceKeepsItsMessage", AppError::device("Recovery authorization expired. Try again."),
                     "Recovery authorization expired. Try again."}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
