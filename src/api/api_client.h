#pragma once
// The account-API client ("auth/" paths and device registration) and its URLs.

#include <string>
#include <string_view>

#include "api/http_client.h"

namespace brenvoly {

// A new client for one command. The account API gets the same time-outs as the remote API, so
// a stalled sign-in ends instead of hanging. Tests pass their own options.
HttpClient build_api_client(HttpClientOptions options = {});

// The API base URL, "/", and the account path ("auth/login"), unchanged.
std::string account_api_url(std::string_view path);

}  // namespace brenvoly
