#pragma once
// The operating system's secure store: one text secret per key under the application's
// service name. Errors are the store's own description of the failure.

#include <optional>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  // None when no entry exists for the key; an empty text is a stored value.
  virtual expected<std::optional<std::string>, std::string> read(std::string_view key) = 0;
  virtual expected<void, std::string> write(std::string_view key, std::string_view value) = 0;
  // Removing an absent entry succeeds.
  virtual expected<void, std::string> remove(std::string_view key) = 0;
};

}  // namespace brenvoly
