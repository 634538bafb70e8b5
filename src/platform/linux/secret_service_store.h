#pragma once
// The credential store of the Linux desktop: the Secret Service (through libsecret), one
// item per key in the user's default persistent keyring. Every call blocks while it talks
// to the service over the session bus; the commands make them on blocking threads.

#include <optional>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace brenvoly {

class SecretServiceStore final : public CredentialStore {
 public:
  // With a profile id (see platform/keyring_profile.h) the items also carry it, under a schema of
  // their own: this store then never meets items of another profile, nor those of a store
  // without one, and those stores never meet its items.
  explicit SecretServiceStore(std::optional<std::string> profile = std::nullopt) : profile_(std::move(profile)) {}

  expected<std::optional<std::string>, std::string> read(std::string_view key) override;
  expected<void, std::string> write(std::string_view key, std::string_view value) override;
  expected<void, std::string> remove(std::string_view key) override;

 private:
  std::optional<std::string> profile_;
};

}  // namespace brenvoly
