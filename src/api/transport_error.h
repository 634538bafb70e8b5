#pragma once
// The user's error for an exchange that failed in the transport, for both service APIs.

#include "api/app_error.h"
#include "api/http_client.h"

namespace brenvoly {

// network ("builder error", "network error sending request for url (...)", "error following redirect
// for url (...)"), or invalid_response ("error decoding response body") for a body failure.
AppError map_http_client_error(HttpClientError error);

}  // namespace brenvoly
