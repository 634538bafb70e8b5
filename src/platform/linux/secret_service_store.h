#pragma once
// The credential store of the Linux desktop: the Secret Service (through libsecret), one
// item per key in the user's default persistent keyring. Every call blocks while it talks
// to the service over the session bus; the commands make them on blocking threads.

#include "platform/credential_store.h"

namespace brenvoly {

class SecretServiceStore final : public CredentialStore {
 public:
  expected<std::optional<std::string>, std::string> read(std::string_view key) override;
  expected<void, std::string> write(std::string_view key, std::string_view value) override;
  expected<void, std::string> remove(std::string_view key) override;
};

}  // namespace brenvoly
