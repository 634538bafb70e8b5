#include "auth/remembered_target.h"

#include <utility>

#include "auth/credential_keys.h"
#include "auth/credentials.h"

namespace brenvoly {

expected<void, AppError> write_remembered_target(CredentialStore& store, std::string_view partner_id,
                                                 std::string_view passcode) {
  if (auto written = write_credential(store, credential_keys::remote_partner_id, partner_id); !written) {
    return written;
  }
  return write_credential(store, credential_keys::remote_partner_passcode, passcode);
}

expected<StoredTarget, AppError> read_remembered_target(CredentialStore& store) {
  auto partner_id = read_credential(store, credential_keys::remote_partner_id);
  if (!partner_id) return unexpected(std::move(partner_id).error());
  auto passcode = read_credential(store, credential_keys::remote_partner_passcode);
  if (!passcode) return unexpected(std::move(passcode).error());
  return StoredTarget{std::move(*partner_id), std::move(*passcode)};
}

}  // namespace brenvoly
