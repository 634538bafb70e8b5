#include "api/token_response.h"

#include "json/decode_text.h"

namespace brenvoly {

expected<TokenResponse, std::string> read_token_response(std::string_view text) {
  return json::decode_record<TokenResponse>(text);
}

}  // namespace brenvoly
