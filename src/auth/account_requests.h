#pragma once
// The account API's requests: sign-in, sign-up, token refresh and the sign-out notice. They
// go without authorisation and block until the answer has been read.

#include <string>
#include <string_view>

#include "api/app_error.h"
#include "api/http_client.h"
#include "api/token_response.h"
#include "lib/expected.h"

namespace brenvoly {

// POST auth/login with the form fields username and password.
expected<TokenResponse, AppError> request_sign_in(HttpClient& client, std::string_view email,
                                                  std::string_view password);

struct SignUpRequest {
  std::string_view first_name;
  std::string_view last_name;
  std::string_view email;
  std::string_view password;
};

// POST auth/signup; any 2xx is success, its body unread.
expected<void, AppError> request_sign_up(HttpClient& client, const SignUpRequest& request);

// POST auth/refresh with {"refresh_token": ...}.
expected<TokenResponse, AppError> refresh_account_tokens(HttpClient& client, std::string_view refresh_token);

// POST auth/logout with {"refresh_token": ...}; the outcome does not matter to the caller.
void send_sign_out_notice(HttpClient& client, std::string_view refresh_token);

// application/x-www-form-urlencoded: unreserved bytes kept, space as '+', the rest %XX.
std::string form_url_encode(std::string_view text);

}  // namespace brenvoly
