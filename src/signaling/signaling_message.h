#pragma once
// The message relayed between the front end, the back end and the service: its two JSON
// forms (object or array), its compact writing, and the check every relayed message passes.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "api/app_error.h"
#include "json/raw_value.h"
#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct SignalingMessage {
  std::string type;        // matched exactly
  std::string session_id;  // compared byte for byte with the bound session id
  nlohmann::json payload;  // null when the input had none

  friend bool operator==(const SignalingMessage&, const SignalingMessage&) = default;
};

// An object by member name ("type" and "session_id" required strings, "payload" any value,
// other keys ignored, a repeated key refused), or an array of two or three elements in
// field order.
template <>
struct json::record_descriptor<SignalingMessage> {
  static constexpr std::string_view name = "SignalingMessage";
  static constexpr std::tuple fields{
      json::field("type", &SignalingMessage::type),
      json::field("session_id", &SignalingMessage::session_id),
      json::field("payload", &SignalingMessage::payload, json::defaulted),
  };
};

// Bounds of the message check.
inline constexpr std::size_t max_sdp_bytes = 60'000;
inline constexpr std::size_t min_sdp_bytes = 3;
inline constexpr std::size_t max_ice_candidate_bytes = 8'192;

// From the text of a socket frame: nothing but white space may follow the value. The error
// is the JSON reader's text (with line and column); the pump drops such frames silently.
expected<SignalingMessage, std::string> parse_signaling_message(std::string_view text);

// From the command argument "message", already parsed. The error is the JSON reader's text,
// which the framework puts after its own words naming the key and the command.
expected<SignalingMessage, std::string> read_signaling_message_arg(const nlohmann::json& value);

// One compact object with the keys "type", "session_id", "payload" in this order; objects in
// the payload with sorted keys.
std::string serialize_signaling_message(const SignalingMessage& message);

// Success, or kind invalid_connection_request with the first failed rule's text: the session,
// then a payload object, then the rule of the type. Pure.
expected<void, AppError> validate_signaling_message(const SignalingMessage& message,
                                                    std::string_view bound_session_id);

// The string elements of an array, in order, the other elements left out; empty for a
// value that is not an array.
std::vector<std::string> string_elements(const nlohmann::json& value);

}  // namespace brenvoly
