#pragma once
// Errors of the remote API: a machine code and a message at fixed places of the error body.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "api/app_error.h"

namespace brenvoly {

// session_expired for 401 (the body unread); otherwise remote_api with "<code>: <message>",
// "remote_api_error" and "Remote service request failed" standing in for what the body lacks;
// for 403 and 429 the message ends in " (HTTP <status>)".
AppError map_remote_api_error(std::uint16_t status, std::string body_text);

// True for a 404 whose parsed body (null when the body is not JSON) carries the code
// "device_recovery_unavailable".
bool is_device_recovery_unavailable(std::uint16_t status, const nlohmann::json* body);

}  // namespace brenvoly
