#pragma once
// This computer as a registered device of the signed-in account: verifying the saved
// identity, or registering the computer when none is saved. Blocks on the service and the
// credential store: run on the blocking pool, with the account flow lock held.

#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "api/http_client.h"
#include "auth/device_info.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

inline constexpr std::string_view incomplete_device_identity_message =
    "This device was registered previously, but its saved security credentials are incomplete. Repair the device "
    "registration to continue.";
inline constexpr std::string_view unverified_device_message =
    "This device is registered, but its saved security credentials could not be verified.";
inline constexpr std::string_view unverified_heartbeat_message =
    "The recovered device could not be verified with Brenvoly.";

// The word the service knows this computer's platform by ("linux").
std::string service_platform_name();

// The registered form of a service device record as the front end shows it.
DeviceInfo registered_device_info(std::string public_device_id, std::string device_name, std::string platform,
                                  std::optional<std::string> app_version, std::string_view presence,
                                  std::string hostname);

// Verifies the saved identity (three service calls, nothing written) or, when nothing is
// saved, registers the computer. A half-saved identity is refused.
expected<DeviceInfo, AppError> ensure_device_registration(CredentialStore& store, std::string_view access_token,
                                                          HttpClient& account_client);

// Registers the computer under `device_name` and saves the new proof.
expected<DeviceInfo, AppError> register_device(CredentialStore& store, HttpClient& account_client,
                                               std::string_view access_token, std::string device_name);

}  // namespace brenvoly
