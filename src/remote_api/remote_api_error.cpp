#include "remote_api/remote_api_error.h"

#include <initializer_list>
#include <string>
#include <nlohmann/json.hpp>

#include "json/decode_value.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

// The first string found at one of the JSON pointers, in the order given.
const std::string* first_string_at(const Json& body, std::initializer_list<const char*> pointers) {
  for (const char* pointer : pointers) {
    const Json::json_pointer path(pointer);
    if (body.contains(path) && body.at(path).is_string()) return &body.at(path).get_ref<const std::string&>();
  }
  return nullptr;
}

// The front end tells a refusal and a rate limit by their status, since the service's codes
// for them vary; the message names the status for these two.
std::string status_note(std::uint16_t status) {
  return status == 403 || status == 429 ? " (HTTP " + std::to_string(status) + ")" : "";
}

}  // namespace

AppError map_remote_api_error(std::uint16_t status, std::string body_text) {
  if (status == 401) return AppError::session_expired();
  const Json body = json::parse_json_value(body_text).value_or(Json());
  const std::string* code = first_string_at(body, {"/error/details/code", "/detail/code", "/error/type"});
  const std::string* message = first_string_at(body, {"/error/details/message", "/error/message"});
  return AppError::remote_api((code != nullptr ? *code : "remote_api_error") + ": " +
                              (message != nullptr ? *message : "Remote service request failed") + status_note(status));
}

bool is_device_recovery_unavailable(std::uint16_t status, const Json* body) {
  if (status != 404 || body == nullptr) return false;
  const std::string* code = first_string_at(*body, {"/error/details/code", "/detail/code"});
  return code != nullptr && *code == "device_recovery_unavailable";
}

}  // namespace brenvoly
