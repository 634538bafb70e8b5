#include "recovery/device_recovery.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "api/api_client.h"
#include "api/service_endpoint.h"
#include "auth/credential_keys.h"
#include "auth/credentials.h"
#include "auth/device_credentials.h"
#include "auth/device_registration.h"
#include "lib/build_config.h"
#include "lib/local_device_info.h"
#include "lib/unicode_text.h"
#include "recovery/diagnosed_request.h"
#include "recovery/recovery_checks.h"
#include "recovery/recovery_failures.h"
#include "recovery/recovery_nonce.h"
#include "recovery_diagnostics/recovery_diagnostic.h"
#include "recovery_diagnostics/value_shapes.h"
#include "remote_api/recovery_records.h"
#include "remote_api/remote_client.h"
#include "remote_api/request_helpers.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

constexpr std::string_view local_proof_stage = "local_proof_read";
constexpr std::string_view fallback_failed_stage = "fresh_registration_fallback_failed";

enum class LocalProofClass { complete, partial, none };

bool is_present(const std::optional<std::string>& value) { return value && !is_blank_text(*value); }

LocalProofClass classify(const SavedDeviceEntries& proof) {
  const int present = int{is_present(proof.device_id)} + int{is_present(proof.registration_secret)} +
                      int{is_present(proof.device_fingerprint)};
  if (present == 3) return LocalProofClass::complete;
  return present == 0 ? LocalProofClass::none : LocalProofClass::partial;
}

bool is_stale_fingerprint_only(const SavedDeviceEntries& proof) {
  return is_present(proof.device_fingerprint) && !is_present(proof.device_id) && !is_present(proof.registration_secret);
}

void record_success(RecoveryDiagnostic& diagnostic, std::string_view stage) {
  record_stage(diagnostic, stage, "success", Json::object());
}

std::optional<std::string_view> view_of(const std::optional<std::string>& value) {
  return value ? std::optional<std::string_view>(*value) : std::nullopt;
}

std::string_view read_failure_reason(std::string_view key) {
  if (key == credential_keys::device_id) return "device_id_read_failed";
  if (key == credential_keys::registration_secret) return "registration_secret_read_failed";
  return "device_fingerprint_read_failed";
}

expected<SavedDeviceEntries, AppError> read_local_proof(CredentialStore& store, RecoveryDiagnostic& diagnostic) {
  auto read = read_saved_device_entries(store);
  if (!read) {
    const DeviceEntryReadFailure& failure = read.error();
    return unexpected(
        fail_recovery_stage(diagnostic, local_proof_stage, read_failure_reason(failure.key), failure.error));
  }
  const SavedDeviceEntries& proof = *read;
  record_stage(diagnostic, local_proof_stage, "success",
               Json{{"device_id", secret_shape(view_of(proof.device_id))},
                    {"registration_secret", secret_shape(view_of(proof.registration_secret))},
                    {"device_fingerprint", secret_shape(view_of(proof.device_fingerprint))}});
  return std::move(*read);
}

// The stored fingerprint, or a new one when nothing at all is saved. A proof that kept its id or
// secret but lost its fingerprint cannot be recovered: the service knows it by that fingerprint.
expected<std::string, AppError> fingerprint_in_use(CredentialStore& store, const SavedDeviceEntries& proof,
                                                   RecoveryDiagnostic& diagnostic) {
  if (is_present(proof.device_fingerprint)) return *proof.device_fingerprint;
  if (classify(proof) == LocalProofClass::none) {
    auto created = ensure_device_fingerprint(store);
    if (!created) {
      return unexpected(
          fail_recovery_stage(diagnostic, local_proof_stage, "device_fingerprint_create_failed", created.error()));
    }
    return created;
  }
  return unexpected(fail_recovery_stage(diagnostic, local_proof_stage, "device_fingerprint_missing",
                                        AppError::device("The retained device fingerprint is missing.")));
}

// Only a stale fingerprint was left and the service has no device for it: forget it and
// register this computer afresh, once.
expected<DeviceInfo, AppError> register_after_stale_fingerprint(CredentialStore& store, std::string_view access_token,
                                                                const std::string& device_name,
                                                                RecoveryDiagnostic& diagnostic) {
  record_stage(diagnostic, "stale_fingerprint_fallback_eligible", "device_recovery_unavailable", Json::object());
  if (auto removed = delete_credential(store, credential_keys::device_fingerprint); !removed) {
    return unexpected(
        fail_recovery_stage(diagnostic, fallback_failed_stage, "stale_fingerprint_remove_failed", removed.error()));
  }
  record_success(diagnostic, "stale_fingerprint_removed");
  record_stage(diagnostic, "fresh_registration_fallback_started", "single_attempt", Json::object());

  HttpClient account_client = build_api_client(service_endpoint().client_options);
  auto device = register_device(store, account_client, access_token, device_name);
  if (!device) {
    return unexpected(fail_recovery_stage(diagnostic, fallback_failed_stage, "registration_failed",
                                          map_recovery_network_error(std::move(device).error())));
  }
  record_success(diagnostic, "fresh_registration_fallback_succeeded");
  finish_recovery_success(diagnostic);
  return device;
}

// Saves the recovered proof, reads it back and verifies it with the service.
expected<DeviceInfo, AppError> adopt_recovered_proof(CredentialStore& store, HttpClient& client,
                                                     std::string_view access_token, const DeviceRecoveryOut& answer,
                                                     const std::string& fingerprint, std::string device_name,
                                                     RecoveryDiagnostic& diagnostic) {
  if (auto saved = persist_recovered_proof(store, answer, fingerprint); !saved) {
    return unexpected(fail_recovery_stage(diagnostic, "proof_persist", "credential_write_failed", saved.error()));
  }
  record_success(diagnostic, "proof_persist");

  auto proof = record_proof_reload_failure(read_device_proof(store), diagnostic);
  if (!proof) return unexpected(std::move(proof).error());
  record_success(diagnostic, "proof_reload");

  auto device = send_device_heartbeat(client, access_token, *proof);
  if (!device) {
    return unexpected(fail_recovery_stage(diagnostic, "heartbeat_verify", "heartbeat_failed",
                                          AppError::device(std::string(unverified_heartbeat_message))));
  }
  record_success(diagnostic, "heartbeat_verify");

  // Asked so that the service sees the recovered device's access-code state; a failure does not
  // undo a verified recovery.
  if (fetch_passcode_status(client, access_token, *proof)) {
    record_success(diagnostic, "passcode_status");
  } else {
    record_stage(diagnostic, "passcode_status", "request_failed_ignored", Json::object());
  }

  finish_recovery_success(diagnostic);
  return registered_device_info(std::move(device->public_device_id), std::move(device->device_name),
                                std::move(device->platform), std::move(device->app_version), device->presence,
                                std::move(device_name));
}

}  // namespace

expected<DeviceInfo, AppError> recover_device(CredentialStore& store, std::string_view access_token) {
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
  std::string device_name = local_device_name();

  auto proof = read_local_proof(store, diagnostic);
  if (!proof) return unexpected(std::move(proof).error());
  auto fingerprint = fingerprint_in_use(store, *proof, diagnostic);
  if (!fingerprint) return unexpected(std::move(fingerprint).error());

  HttpClient client = build_remote_client(service_endpoint().client_options);
  auto nonce = obtain_recovery_nonce(client, access_token, diagnostic);
  if (!nonce) return unexpected(std::move(nonce).error());

  const Json body = device_recovery_body(DeviceRecoveryRequest{
      .old_public_device_id = is_present(proof->device_id) ? proof->device_id : std::nullopt,
      .device_name = device_name,
      .platform = service_platform_name(),
      .platform_version = std::nullopt,
      .app_version = std::string(build::version),
      .device_fingerprint = *fingerprint,
      .recovery_nonce = nonce->recovery_nonce,
  });
  const DiagnosedRequest request{.path = "devices/recover",
                                 .request_stage = "recovery_request",
                                 .response_stage = "recovery_response",
                                 .deserialize_stage = "recovery_deserialize",
                                 .expected_fields = {"public_device_id", "registration_secret", "recovered",
                                                     "recovered_at", "device_fingerprint", "old_public_device_id"},
                                 .body = &body};
  auto answer = send_diagnosed_request<DeviceRecoveryOut>(client, access_token, diagnostic, request);
  if (!answer) {
    if (answer.error().kind() != AppErrorKind::device_recovery_unavailable)
      return unexpected(std::move(answer).error());
    if (is_stale_fingerprint_only(*proof)) {
      return register_after_stale_fingerprint(store, access_token, device_name, diagnostic);
    }
    return unexpected(
        fail_recovery_stage(diagnostic, "recovery_response", "device_recovery_unavailable", answer.error()));
  }

  if (auto valid = validate_recovery_response(*answer, *fingerprint, diagnostic); !valid) {
    return unexpected(std::move(valid).error());
  }
  return adopt_recovered_proof(store, client, access_token, *answer, *fingerprint, std::move(device_name), diagnostic);
}

}  // namespace brenvoly
