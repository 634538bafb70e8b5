#include "connection/connection_request.h"

#include <cstdint>
#include <unicode/utf8.h>

#include "connection/connection_rules.h"
#include "json/decode_value.h"

namespace brenvoly {
namespace {

constexpr std::size_t passcode_min_characters = 6;

std::size_t code_points(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if (!U8_IS_TRAIL(static_cast<std::uint8_t>(c))) ++count;
  }
  return count;
}

}  // namespace

expected<ConnectionRequest, std::string> read_connection_request_value(const nlohmann::json& value) {
  return json::decode_record<ConnectionRequest>(value);
}

expected<void, AppError> check_connection_request(const ConnectionRequest& request) {
  if (auto partner = normalize_partner_id(request.partnerId); !partner) return unexpected(std::move(partner).error());
  if (request.connectionType != "desktop" && request.connectionType != "files") {
    return unexpected(AppError::invalid_connection_request("Unsupported connection type."));
  }
  if (request.passcode && !request.passcode->empty() && code_points(*request.passcode) < passcode_min_characters) {
    return unexpected(AppError::invalid_connection_request("The partner passcode must contain at least 6 characters."));
  }
  return {};
}

}  // namespace brenvoly
