#include "auth/credentials.h"

#include <utility>

#include "auth/credential_keys.h"
#include "lib/utf8.h"
#include "platform/credential_store.h"

namespace brenvoly {
namespace {

constexpr std::string_view not_utf8_text = "Data is not UTF-8 encoded";
constexpr std::string_view too_long_text =
    "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

// Stops counting once the limit is passed: only whether the text fits matters.
bool fits_utf16_limit(std::string_view text) {
  std::size_t units = 0;
  while (!text.empty()) {
    units += pop_code_point(text) > 0xFFFF ? 2 : 1;
    if (units > max_credential_utf16_units) return false;
  }
  return true;
}

AppError store_error(std::string text) { return AppError::credential(std::move(text)); }

}  // namespace

expected<std::optional<std::string>, AppError> read_credential(CredentialStore& store, std::string_view key) {
  auto stored = store.read(key);
  if (!stored) return unexpected(store_error(std::move(stored).error()));
  if (*stored && !is_valid_utf8(**stored)) return unexpected(store_error(std::string(not_utf8_text)));
  return std::move(*stored);
}

expected<void, AppError> write_credential(CredentialStore& store, std::string_view key, std::string_view text) {
  if (!is_valid_utf8(text)) return unexpected(store_error(std::string(not_utf8_text)));
  if (!fits_utf16_limit(text)) return unexpected(store_error(std::string(too_long_text)));
  if (auto written = store.write(key, text); !written) return unexpected(store_error(std::move(written).error()));
  return {};
}

expected<void, AppError> delete_credential(CredentialStore& store, std::string_view key) {
  if (auto removed = store.remove(key); !removed) return unexpected(store_error(std::move(removed).error()));
  return {};
}

void restore_credential(CredentialStore& store, std::string_view key, const std::optional<std::string>& earlier) {
  if (earlier) {
    (void)write_credential(store, key, *earlier);
  } else {
    (void)delete_credential(store, key);
  }
}

expected<void, AppError> delete_account_credentials(CredentialStore& store) {
  if (auto deleted = delete_credential(store, credential_keys::refresh_token); !deleted) return deleted;
  return delete_credential(store, credential_keys::account_email);
}

}  // namespace brenvoly
