#pragma once
// Asking the service, under a fresh recovery nonce, to end what a device of the signed-in
// account left open: its sessions, connection requests, signalling tickets and access codes.
// Recorded in one recovery diagnostic. Blocks on the service: run it on the blocking pool.

#include <optional>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"
#include "remote_api/recovery_records.h"

namespace brenvoly {

// A blank or absent device id leaves the device to the service.
expected<RecoveryCleanupOut, AppError> revoke_recovery_sessions(std::string_view access_token,
                                                                std::optional<std::string_view> public_device_id);

}  // namespace brenvoly
