#pragma once
// This installation's device identity in the credential store: the device proof (id and
// registration secret) and the installation fingerprint. Saving a proof reads it back, and
// puts the earlier entries back when saving fails part-way.

#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "auth/device_proof.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

// The three device entries as stored; an absent entry is none.
struct SavedDeviceEntries {
  std::optional<std::string> device_id;
  std::optional<std::string> registration_secret;
  std::optional<std::string> device_fingerprint;
};

// The entry that could not be read, and the store's error for it.
struct DeviceEntryReadFailure {
  std::string_view key;
  AppError error;
};

// Reads the id, the secret and the fingerprint, in that order; the first failure ends it.
expected<SavedDeviceEntries, DeviceEntryReadFailure> read_saved_device_entries(CredentialStore& store);

// Both texts as stored. A missing device id is reported before the secret is read.
expected<DeviceProof, AppError> read_device_proof(CredentialStore& store);

// The stored fingerprint (an empty one included), or a new random one, stored before it is
// returned.
expected<std::string, AppError> ensure_device_fingerprint(CredentialStore& store);

// Saves a freshly registered proof: the secret, then the id. When the id cannot be written,
// both entries get their earlier values back. Ends with the read-back check.
expected<void, AppError> store_device_proof(CredentialStore& store, std::string_view device_id,
                                            std::string_view registration_secret);

// The read-back check: both stored texts must equal the given ones byte for byte.
expected<void, AppError> verify_device_proof_persisted(CredentialStore& store, std::string_view device_id,
                                                       std::string_view registration_secret);

// Saves a recovered identity. Any failure of its writes or checks puts all three entries back
// as they were and ends with one kind-device text that carries none of the failure's own text.
expected<void, AppError> store_recovered_device_proof(CredentialStore& store, std::string_view device_id,
                                                      std::string_view registration_secret,
                                                      std::string_view fingerprint);

// Deletes the id, the secret and the fingerprint, each only when present; the first failure
// ends it and leaves the rest.
expected<void, AppError> delete_device_credentials(CredentialStore& store);

}  // namespace brenvoly
