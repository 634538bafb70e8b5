#pragma once
// Errors of the account API (and of device registration, which answers the same way).

#include <cstdint>
#include <string_view>

#include "api/app_error.h"
#include "api/http_client.h"

namespace brenvoly {

// session_expired for 401; otherwise api with the service's message, or a fixed sentence by
// status when the body offers none.
AppError api_error_from_response(HttpResponse response);

std::string_view status_failure_message(std::uint16_t status);

}  // namespace brenvoly
