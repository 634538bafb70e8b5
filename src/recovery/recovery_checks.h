#pragma once
// The checks of what the service answers during device recovery, and the saving and reading
// back of a recovered proof. Every failure is recorded, written and annotated.

#include <chrono>
#include <string_view>

#include "api/app_error.h"
#include "auth/device_proof.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;
class RecoveryDiagnostic;
struct DeviceRecoveryOut;
struct RecoveryNonceOut;

// The nonce must be present and its expiry (RFC 3339, or date and time without offset read as
// UTC) later than `now`.
expected<void, AppError> validate_recovery_nonce(const RecoveryNonceOut& nonce, RecoveryDiagnostic& diagnostic,
                                                 std::chrono::system_clock::time_point now);

// The answer must confirm the recovery, carry a complete proof for exactly this installation's
// fingerprint and say when it recovered.
expected<void, AppError> validate_recovery_response(const DeviceRecoveryOut& answer, std::string_view local_fingerprint,
                                                    RecoveryDiagnostic& diagnostic);

// Saves the answer's id and secret with the local fingerprint; refuses an unconfirmed answer.
expected<void, AppError> persist_recovered_proof(CredentialStore& store, const DeviceRecoveryOut& answer,
                                                 std::string_view local_fingerprint);

expected<DeviceProof, AppError> record_proof_reload_failure(expected<DeviceProof, AppError> reloaded,
                                                            RecoveryDiagnostic& diagnostic);

}  // namespace brenvoly
