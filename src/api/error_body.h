#pragma once
// The body of an error answer as text, read the same way for both service APIs.

#include <string>

#include "api/http_client.h"

namespace brenvoly {

// UTF-8 text, invalid sequences replaced by U+FFFD; empty when the body could not be read.
std::string error_body_text(const HttpResponse& response);

}  // namespace brenvoly
