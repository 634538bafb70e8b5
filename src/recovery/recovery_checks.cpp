#include "recovery/recovery_checks.h"

#include <nlohmann/json.hpp>
#include <string>

#include "auth/device_credentials.h"
#include "lib/unicode_text.h"
#include "recovery/recovery_failures.h"
#include "recovery/recovery_text.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "remote_api/recovery_records.h"

namespace brenvoly {
namespace {

constexpr std::string_view nonce_validate_stage = "nonce_validate";
constexpr std::string_view recovery_validate_stage = "recovery_validate";

void record_success(RecoveryDiagnostic& diagnostic, std::string_view stage) {
  record_stage(diagnostic, stage, "success", nlohmann::json::object());
}

}  // namespace

expected<void, AppError> validate_recovery_nonce(const RecoveryNonceOut& nonce, RecoveryDiagnostic& diagnostic,
                                                 std::chrono::system_clock::time_point now) {
  const auto fail = [&](std::string_view reason, AppError error) {
    return unexpected(fail_recovery_stage(diagnostic, nonce_validate_stage, reason, error));
  };
  if (is_blank_text(nonce.recovery_nonce)) return fail("nonce_missing", incomplete_recovery_error());
  auto expiry = parse_rfc3339(nonce.expires_at);
  if (!expiry) expiry = parse_utc_without_offset(nonce.expires_at);
  if (!expiry) return fail("nonce_expiry_invalid_rfc3339", incomplete_recovery_error());
  if (to_utc_time(now) >= *expiry) {
    return fail("nonce_expired", AppError::device(std::string(recovery_authorization_expired_text)));
  }
  record_success(diagnostic, nonce_validate_stage);
  return {};
}

expected<void, AppError> validate_recovery_response(const DeviceRecoveryOut& answer, std::string_view local_fingerprint,
                                                    RecoveryDiagnostic& diagnostic) {
  const auto fail = [&](std::string_view reason, AppError error) {
    return unexpected(fail_recovery_stage(diagnostic, recovery_validate_stage, reason, error));
  };
  if (!answer.recovered) return fail("recovered_false", incomplete_recovery_error());
  if (is_blank_text(answer.public_device_id)) return fail("public_device_id_missing", incomplete_recovery_error());
  if (is_blank_text(answer.registration_secret)) {
    return fail("registration_secret_missing", incomplete_recovery_error());
  }
  if (is_blank_text(answer.device_fingerprint)) return fail("device_fingerprint_missing", incomplete_recovery_error());
  if (answer.device_fingerprint != local_fingerprint) {
    return fail("device_fingerprint_mismatch", AppError::device(std::string(recovered_identity_mismatch_text)));
  }
  if (!parse_rfc3339(answer.recovered_at)) return fail("recovered_at_invalid_rfc3339", incomplete_recovery_error());
  record_success(diagnostic, recovery_validate_stage);
  return {};
}

expected<void, AppError> persist_recovered_proof(CredentialStore& store, const DeviceRecoveryOut& answer,
                                                 std::string_view local_fingerprint) {
  if (!answer.recovered) return unexpected(AppError::device("The server did not confirm device recovery."));
  return store_recovered_device_proof(store, answer.public_device_id, answer.registration_secret, local_fingerprint);
}

expected<DeviceProof, AppError> record_proof_reload_failure(expected<DeviceProof, AppError> reloaded,
                                                            RecoveryDiagnostic& diagnostic) {
  if (reloaded) return reloaded;
  return unexpected(fail_recovery_stage(diagnostic, "proof_reload", "device_proof_reload_failed", reloaded.error()));
}

}  // namespace brenvoly
