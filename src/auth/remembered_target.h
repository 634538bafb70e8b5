#pragma once
// The partner the controller last asked to reach, kept in the credential store so that the
// access code is never written anywhere in the clear.

#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

struct StoredTarget {
  std::optional<std::string> partner_id;
  std::optional<std::string> passcode;
};

// Writes the ID, then the code; the first failure ends it (kind credential, the store's
// text) and the code is then not written.
expected<void, AppError> write_remembered_target(CredentialStore& store, std::string_view partner_id,
                                                 std::string_view passcode);

// Reads the ID, then the code; a key that is not stored gives none.
expected<StoredTarget, AppError> read_remembered_target(CredentialStore& store);

}  // namespace brenvoly
