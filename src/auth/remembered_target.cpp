#include "auth/remembered_target.h"

#include "platform/credential_store.h"

namespace brenvoly {

expected<void, AppError> write_remembered_target(CredentialStore& store, std::string_view partner_id,
                                                 std::string_view passcode) {
  if (auto written = store.write(remembered_partner_id_key, partner_id); !written) {
    return unexpected(AppError::credential(std::move(written).error()));
  }
  if (auto written = store.write(remembered_passcode_key, passcode); !written) {
    return unexpected(AppError::credential(std::move(written).error()));
  }
  return {};
}

expected<StoredTarget, AppError> read_remembered_target(CredentialStore& store) {
  auto partner_id = store.read(remembered_partner_id_key);
  if (!partner_id) return unexpected(AppError::credential(std::move(partner_id).error()));
  auto passcode = store.read(remembered_passcode_key);
  if (!passcode) return unexpected(AppError::credential(std::move(passcode).error()));
  return StoredTarget{std::move(*partner_id), std::move(*passcode)};
}

}  // namespace brenvoly
