#pragma once
// The remote-API client (every "remote/" path but device registration) and its URLs.

#include <string>
#include <string_view>

#include "api/app_error.h"
#include "api/http_client.h"
#include "lib/expected.h"

namespace brenvoly {

// A new client for one command: 10 s to connect, 25 s for the whole exchange by default.
HttpClient build_remote_client(HttpClientOptions options = {});

// The API base URL, "/remote/", and the path without its leading slashes. The path is trusted:
// identifiers inside it must come from encode_path_segment.
std::string remote_api_url(std::string_view path);

// An identifier as exactly one path segment: every byte but A-Z a-z 0-9 - . _ ~ percent-encoded.
// An empty identifier, or one that reads "." or ".." once percent-decoded, would address another
// path and is refused as an unbuildable request (network, "builder error").
expected<std::string, AppError> encode_path_segment(std::string_view identifier);

}  // namespace brenvoly
