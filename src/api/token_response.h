#pragma once
// The account API's reply to sign-in and token refresh. Decoded from the reply text, never
// written back: the tokens stay in the back end.

#include <string>
#include <string_view>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct TokenResponse {
  std::string access_token;
  std::string refresh_token;
  std::string token_type;
};

template <>
struct json::record_descriptor<TokenResponse> {
  static constexpr std::string_view name = "TokenResponse";
  static constexpr std::tuple fields{
      json::field("access_token", &TokenResponse::access_token),
      json::field("refresh_token", &TokenResponse::refresh_token),
      json::field("token_type", &TokenResponse::token_type),
  };
};

expected<TokenResponse, std::string> read_token_response(std::string_view text);

}  // namespace brenvoly
