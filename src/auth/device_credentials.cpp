#include "auth/device_credentials.h"

#include <array>
#include <optional>
#include <utility>

#include "auth/credential_keys.h"
#include "auth/credentials.h"
#include "lib/uuid.h"

namespace brenvoly {
namespace {

namespace keys = credential_keys;

constexpr std::string_view device_id_missing = "Device ID is missing.";
constexpr std::string_view secret_missing = "Registration secret is missing.";
constexpr std::string_view persisted_id_unreadable =
    "The recovered device ID could not be read from the system keyring.";
constexpr std::string_view persisted_secret_unreadable =
    "The recovered registration secret could not be read from the system keyring.";
constexpr std::string_view proof_not_persisted =
    "The system keyring did not persist the recovered device proof correctly.";
constexpr std::string_view recovered_proof_not_saved =
    "The device was recovered, but its secure credentials could not be saved. Retry recovery.";

constexpr std::array device_keys{keys::device_id, keys::registration_secret, keys::device_fingerprint};

AppError device_error(std::string_view text) { return AppError::device(std::string(text)); }

// The entry's text, with an absent entry reported as `missing`.
expected<std::string, AppError> read_required(CredentialStore& store, std::string_view key, std::string_view missing) {
  auto stored = read_credential(store, key);
  if (!stored) return unexpected(std::move(stored).error());
  if (!*stored) return unexpected(device_error(missing));
  return std::move(**stored);
}

expected<void, AppError> write_and_check_recovered(CredentialStore& store, std::string_view device_id,
                                                   std::string_view registration_secret, std::string_view fingerprint) {
  for (auto [key, text] :
       {std::pair{keys::device_fingerprint, fingerprint}, std::pair{keys::registration_secret, registration_secret},
        std::pair{keys::device_id, device_id}}) {
    if (auto written = write_credential(store, key, text); !written) return written;
  }
  if (auto verified = verify_device_proof_persisted(store, device_id, registration_secret); !verified) {
    return verified;
  }
  auto stored_fingerprint = read_credential(store, keys::device_fingerprint);
  if (!stored_fingerprint) return unexpected(std::move(stored_fingerprint).error());
  if (*stored_fingerprint != fingerprint) return unexpected(device_error(proof_not_persisted));
  return {};
}

}  // namespace

expected<SavedDeviceEntries, DeviceEntryReadFailure> read_saved_device_entries(CredentialStore& store) {
  SavedDeviceEntries entries;
  for (auto [key, slot] : {std::pair{keys::device_id, &entries.device_id},
                           std::pair{keys::registration_secret, &entries.registration_secret},
                           std::pair{keys::device_fingerprint, &entries.device_fingerprint}}) {
    auto stored = read_credential(store, key);
    if (!stored) return unexpected(DeviceEntryReadFailure{key, std::move(stored).error()});
    *slot = std::move(*stored);
  }
  return entries;
}

expected<DeviceProof, AppError> read_device_proof(CredentialStore& store) {
  auto device_id = read_required(store, keys::device_id, device_id_missing);
  if (!device_id) return unexpected(std::move(device_id).error());
  auto secret = read_required(store, keys::registration_secret, secret_missing);
  if (!secret) return unexpected(std::move(secret).error());
  return DeviceProof{std::move(*device_id), std::move(*secret)};
}

expected<std::string, AppError> ensure_device_fingerprint(CredentialStore& store) {
  auto stored = read_credential(store, keys::device_fingerprint);
  if (!stored) return unexpected(std::move(stored).error());
  if (*stored) return std::move(**stored);
  auto fingerprint = random_uuid_v4();
  if (!fingerprint) return unexpected(AppError::credential(std::move(fingerprint).error()));
  if (auto written = write_credential(store, keys::device_fingerprint, *fingerprint); !written) {
    return unexpected(std::move(written).error());
  }
  return std::move(*fingerprint);
}

expected<void, AppError> verify_device_proof_persisted(CredentialStore& store, std::string_view device_id,
                                                       std::string_view registration_secret) {
  auto stored_id = read_required(store, keys::device_id, persisted_id_unreadable);
  if (!stored_id) return unexpected(std::move(stored_id).error());
  auto stored_secret = read_required(store, keys::registration_secret, persisted_secret_unreadable);
  if (!stored_secret) return unexpected(std::move(stored_secret).error());
  if (*stored_id != device_id || *stored_secret != registration_secret) {
    return unexpected(device_error(proof_not_persisted));
  }
  return {};
}

expected<void, AppError> store_device_proof(CredentialStore& store, std::string_view device_id,
                                            std::string_view registration_secret) {
  auto earlier_id = read_credential(store, keys::device_id);
  if (!earlier_id) return unexpected(std::move(earlier_id).error());
  auto earlier_secret = read_credential(store, keys::registration_secret);
  if (!earlier_secret) return unexpected(std::move(earlier_secret).error());

  if (auto written = write_credential(store, keys::registration_secret, registration_secret); !written) {
    return written;
  }
  if (auto written = write_credential(store, keys::device_id, device_id); !written) {
    // A new secret beside the old id would be a proof the service never issued.
    restore_credential(store, keys::registration_secret, *earlier_secret);
    restore_credential(store, keys::device_id, *earlier_id);
    return written;
  }
  return verify_device_proof_persisted(store, device_id, registration_secret);
}

expected<void, AppError> store_recovered_device_proof(CredentialStore& store, std::string_view device_id,
                                                      std::string_view registration_secret,
                                                      std::string_view fingerprint) {
  auto snapshot = read_saved_device_entries(store);
  if (!snapshot) return unexpected(std::move(snapshot).error().error);
  if (write_and_check_recovered(store, device_id, registration_secret, fingerprint)) return {};
  // Every key goes back, also those not yet written: a write may have failed after the store
  // changed the entry.
  restore_credential(store, keys::device_id, snapshot->device_id);
  restore_credential(store, keys::registration_secret, snapshot->registration_secret);
  restore_credential(store, keys::device_fingerprint, snapshot->device_fingerprint);
  return unexpected(device_error(recovered_proof_not_saved));
}

expected<void, AppError> delete_device_credentials(CredentialStore& store) {
  for (const std::string_view key : device_keys) {
    auto stored = read_credential(store, key);
    if (!stored) return unexpected(std::move(stored).error());
    if (!*stored) continue;
    if (auto deleted = delete_credential(store, key); !deleted) return deleted;
  }
  return {};
}

}  // namespace brenvoly
