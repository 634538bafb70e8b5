#pragma once
// The credential-store primitives every flow goes through: store failures become kind
// credential with the store's own text, texts are checked before they are written, and
// stored data is checked when it is read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

// The largest text a credential may hold, in UTF-16 code units.
inline constexpr std::size_t max_credential_utf16_units = 1280;

// None when the entry is absent; an empty text is present. Stored bytes that are not UTF-8
// are a failure.
expected<std::optional<std::string>, AppError> read_credential(CredentialStore& store, std::string_view key);

// Creates or overwrites the entry. A text over the limit, or not UTF-8, is refused before the
// store is called.
expected<void, AppError> write_credential(CredentialStore& store, std::string_view key, std::string_view text);

// An absent entry counts as deleted.
expected<void, AppError> delete_credential(CredentialStore& store, std::string_view key);

// Puts an earlier value back: writes it, or deletes the entry when there was none. Best effort:
// failures are dropped, as this runs only while another failure is being reported.
void restore_credential(CredentialStore& store, std::string_view key, const std::optional<std::string>& earlier);

// Deletes the refresh token, then the e-mail; the first failure ends it and leaves the rest.
expected<void, AppError> delete_account_credentials(CredentialStore& store);

}  // namespace brenvoly
