#pragma once
// Re-establishing this installation as a device of the signed-in account from what is left of
// its saved proof: a recovery nonce, the service's recovery of the previous device, the new
// proof saved and verified, and one fresh registration when only a stale fingerprint is left.
// Every step goes into one recovery diagnostic, written as one log line. Blocks on the service
// and the credential store: run it on the blocking pool.

#include <string_view>

#include "api/app_error.h"
#include "auth/device_info.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

expected<DeviceInfo, AppError> recover_device(CredentialStore& store, std::string_view access_token);

}  // namespace brenvoly
