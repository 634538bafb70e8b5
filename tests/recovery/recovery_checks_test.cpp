#include "recovery/recovery_checks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "recovery/recovery_text.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "recovery_service.h"
#include "remote_api/recovery_records.h"

namespace brenvoly {
namespace {

using namespace std::chrono;

UtcTime utc(int y, unsigned mo, unsigned d, int h, int mi, int s, nanoseconds fraction = {}) {
  return {sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) + seconds(s), fraction};
}

struct TimeCase {
  std::string text;
  std::optional<UtcTime> rfc3339;
  std::optional<UtcTime> without_offset;
};

TEST(RecoveryTime, ReadsBothFormsAndRefusesEverythingElse) {
  const UtcTime noon = utc(2026, 3, 1, 12, 0, 0);
  const TimeCase cases[] = {
      {"2026-03-01T12:00:00Z", noon, std::nullopt},
      {"2026-03-01t12:00:00z", noon, std::nullopt},
      {"2026-03-01T14:30:00+02:30", noon, std::nullopt},
      {"2026-03-01T09:00:00-03:00", noon, std::nullopt},
      {"2026-03-01T12:00:00.5+00:00", utc(2026, 3, 1, 12, 0, 0, milliseconds(500)), std::nullopt},
      {"2026-03-01T12:00:00.1234567891Z", utc(2026, 3, 1, 12, 0, 0, nanoseconds(123456789)), std::nullopt},
      {"2024-02-29T00:00:00Z", utc(2024, 2, 29, 0, 0, 0), std::nullopt},
      // Far beyond what a count of nanoseconds since 1970 can hold.
      {"9999-12-31T23:59:59.999999999Z", utc(9999, 12, 31, 23, 59, 59, nanoseconds(999999999)), std::nullopt},
      {"0000-01-01T00:30:00+01:00", utc(-1, 12, 31, 23, 30, 0), std::nullopt},
      {"2026-03-01T12:00:00", std::nullopt, noon},
      {"2026-03-01T12:00:00.5", std::nullopt, std::nullopt},
      {"2026-03-01T12:00:00+0000", std::nullopt, std::nullopt},
      {"2026-03-01T12:00:00.Z", std::nullopt, std::nullopt},
      {"2026-03-01 12:00:00Z", std::nullopt, std::nullopt},
      {"2026-02-29T12:00:00Z", std::nullopt, std::nullopt},
      {"2026-13-01T12:00:00Z", std::nullopt, std::nullopt},
      {"2026-03-01T24:00:00Z", std::nullopt, std::nullopt},
      {"2026-03-01T12:00:00+24:00", std::nullopt, std::nullopt},
      {"2026-03-01T12:00:00Z ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(parse_rfc3339(row.text), row.rfc3339) << row.text;
    EXPECT_EQ(parse_utc_without_offset(row.text), row.without_offset) << row.text;
  }
}

struct CheckCase {
  std::string name;
  std::string reason;   // empty when the check passes
  std::string message;  // before the reference
};

std::string reference_of(const std::string& stage, const CheckCase& row) {
  return row.message + "\nRECOVERY_DIAGNOSTIC[" + stage + "/" + row.reason + "]";
}

const std::string incomplete = "Brenvoly returned incomplete device recovery information.";

// Every failure is the last event, with empty details, and the attempt's one log line.
void expect_check_outcome(const expected<void, AppError>& outcome, const RecoveryDiagnostic& diagnostic,
                          const RecoveryService& service, const std::string& stage, const CheckCase& row) {
  const nlohmann::json& last = diagnostic.events().back();
  EXPECT_EQ(last["stage"], stage);
  EXPECT_EQ(last["details"], nlohmann::json::object());
  if (row.reason.empty()) {
    EXPECT_TRUE(outcome);
    EXPECT_EQ(last["reason"], "success");
    EXPECT_TRUE(service.log_lines().empty());
    return;
  }
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), AppError::device(reference_of(stage, row)));
  EXPECT_EQ(last["reason"], row.reason);
  ASSERT_EQ(service.log_lines().size(), 1u);
  EXPECT_EQ(service.log_lines()[0]["failure_reason"], row.reason);
}

TEST(RecoveryNonceCheck, NeedsANonceThatHasNotExpired) {
  const auto now = sys_days(year(2026) / 3 / 1) + hours(12);
  struct Row {
    RecoveryNonceOut nonce;
    CheckCase expected;
  };
  const Row rows[] = {
      {{"n", "2026-03-01T12:00:01Z"}, {"Valid", "", ""}},
      {{"n", "2026-03-01T12:00:00.000000001Z"}, {"ValidByANanosecond", "", ""}},
      {{"n", "2026-03-01T12:00:01"}, {"ValidWithoutOffset", "", ""}},
      {{"n", "2999-01-01T00:00:00Z"}, {"ValidForCenturies", "", ""}},
      {{" \u00a0", "2026-03-01T12:00:01Z"}, {"Blank", "nonce_missing", incomplete}},
      {{"n", "2026-03-01T12:00:01.5"}, {"FractionWithoutOffset", "nonce_expiry_invalid_rfc3339", incomplete}},
      {{"n", "tomorrow"}, {"Unreadable", "nonce_expiry_invalid_rfc3339", incomplete}},
      {{"n", "2026-03-01T12:00:00Z"}, {"ExpiresNow", "nonce_expired", "Recovery authorization expired. Try again."}},
      {{"n", "2026-03-01T13:00:00+02:00"}, {"Expired", "nonce_expired", "Recovery authorization expired. Try again."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected.name);
    RecoveryService service;
    RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
    const auto outcome = validate_recovery_nonce(row.nonce, diagnostic, now);
    expect_check_outcome(outcome, diagnostic, service, "nonce_validate", row.expected);
  }
}

DeviceRecoveryOut good_answer() {
  DeviceRecoveryOut answer;
  answer.recovered = true;
  answer.public_device_id = "dev-1";
  answer.registration_secret = "secret-1";
  answer.device_fingerprint = "FP-abc";
  answer.recovered_at = "2026-03-01T12:00:00Z";
  return answer;
}

TEST(RecoveryAnswerCheck, NeedsAConfirmedCompleteProofForThisInstallation) {
  struct Row {
    void (*change)(DeviceRecoveryOut&);
    CheckCase expected;
  };
  const std::string mismatch = "Recovered device identity did not match this installation.";
  const Row rows[] = {
      {[](DeviceRecoveryOut&) {}, {"Valid", "", ""}},
      {[](DeviceRecoveryOut& a) { a.recovered = false; }, {"NotRecovered", "recovered_false", incomplete}},
      {[](DeviceRecoveryOut& a) { a.public_device_id = " "; }, {"NoId", "public_device_id_missing", incomplete}},
      {[](DeviceRecoveryOut& a) { a.registration_secret = ""; },
       {"NoSecret", "registration_secret_missing", incomplete}},
      {[](DeviceRecoveryOut& a) { a.device_fingerprint = "\t"; },
       {"NoFingerprint", "device_fingerprint_missing", incomplete}},
      {[](DeviceRecoveryOut& a) { a.device_fingerprint = "fp-abc"; },
       {"FingerprintCase", "device_fingerprint_mismatch", mismatch}},
      {[](DeviceRecoveryOut& a) { a.device_fingerprint = " FP-abc"; },
       {"FingerprintSpace", "device_fingerprint_mismatch", mismatch}},
      {[](DeviceRecoveryOut& a) { a.recovered_at = "2026-03-01T12:00:00"; },
       {"RecoveredAtWithoutOffset", "recovered_at_invalid_rfc3339", incomplete}},
      // The first failing check decides.
      {[](DeviceRecoveryOut& a) {
         a.recovered = false;
         a.device_fingerprint = "other";
       },
       {"FirstCheckWins", "recovered_false", incomplete}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected.name);
    RecoveryService service;
    RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
    DeviceRecoveryOut answer = good_answer();
    row.change(answer);
    const auto outcome = validate_recovery_response(answer, "FP-abc", diagnostic);
    expect_check_outcome(outcome, diagnostic, service, "recovery_validate", row.expected);
  }
}

}  // namespace
}  // namespace brenvoly
