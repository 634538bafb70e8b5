#include "signaling/signaling_message.h"

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/write.h"

namespace brenvoly {
namespace {

AppError rejected(std::string_view text) { return AppError::invalid_connection_request(std::string(text)); }

// The member when it exists and is a string.
const std::string* string_member(const nlohmann::json& payload, const char* key) {
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

expected<void, AppError> check_sdp(const nlohmann::json& payload) {
  const std::string* sdp = string_member(payload, "sdp");
  if (sdp == nullptr) return unexpected(rejected("missing SDP"));
  if (sdp->size() < min_sdp_bytes || sdp->size() > max_sdp_bytes || !sdp->starts_with("v=0")) {
    return unexpected(rejected("invalid SDP"));
  }
  return {};
}

expected<void, AppError> check_candidate(const nlohmann::json& payload) {
  const std::string* candidate = string_member(payload, "candidate");
  if (candidate == nullptr) return unexpected(rejected("missing ICE candidate"));
  if (candidate->size() > max_ice_candidate_bytes) return unexpected(rejected("invalid ICE candidate"));
  return {};
}

}  // namespace

expected<SignalingMessage, std::string> parse_signaling_message(std::string_view text) {
  return json::decode_record<SignalingMessage>(text);
}

expected<SignalingMessage, std::string> read_signaling_message_arg(const nlohmann::json& value) {
  return json::decode_record<SignalingMessage>(value);
}

std::string serialize_signaling_message(const SignalingMessage& message) { return json::write_record(message); }

expected<void, AppError> validate_signaling_message(const SignalingMessage& message,
                                                    std::string_view bound_session_id) {
  if (message.session_id != bound_session_id) return unexpected(rejected("wrong signaling session"));
  const nlohmann::json& payload = message.payload;
  if (!payload.is_object()) return unexpected(rejected("malformed signaling payload"));
  const std::string& type = message.type;
  if (type == "error" || type == "heartbeat") return {};
  if (type == "disconnect") {
    if (string_member(payload, "reason") == nullptr) return unexpected(rejected("invalid disconnect"));
    return {};
  }
  if (type == "session_offer" || type == "session_answer") return check_sdp(payload);
  if (type == "ice_candidate") return check_candidate(payload);
  if (type == "permission_update") {
    const auto found = payload.find("granted_permissions");
    if (found == payload.end() || !found->is_array()) return unexpected(rejected("invalid permission update"));
    return {};
  }
  return unexpected(rejected("unsupported signaling message"));
}

std::vector<std::string> string_elements(const nlohmann::json& value) {
  std::vector<std::string> texts;
  if (!value.is_array()) return texts;
  for (const nlohmann::json& element : value) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

}  // namespace brenvoly
