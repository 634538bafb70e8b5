#pragma once
// The credential store of a build that has no secure store yet: every call fails with one
// clear text, so nothing secret is ever kept anywhere less safe.

#include "platform/credential_store.h"

namespace brenvoly {

class UnavailableCredentialStore final : public CredentialStore {
 public:
  expected<std::optional<std::string>, std::string> read(std::string_view key) override;
  expected<void, std::string> write(std::string_view key, std::string_view value) override;
  expected<void, std::string> remove(std::string_view key) override;
};

}  // namespace brenvoly
