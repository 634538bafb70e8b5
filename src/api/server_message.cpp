#include "api/server_message.h"

#include <nlohmann/json.hpp>

#include "json/decode_value.h"
#include "lib/ascii_text.h"
#include "lib/unicode_text.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

const Json* member(const Json* value, const char* key) {
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto found = value->find(key);
  return found == value->end() ? nullptr : &*found;
}

const std::string* string_of(const Json* value) {
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> first_specific(std::initializer_list<const Json*> candidates) {
  for (const Json* candidate : candidates) {
    if (const std::string* text = string_of(candidate); text != nullptr && !is_generic_server_message(*text)) {
      return *text;
    }
  }
  return std::nullopt;
}

// A list of validation problems gives its first "msg", whatever it says.
std::optional<std::string> first_problem_message(const Json& problems) {
  for (const Json& problem : problems) {
    if (const std::string* text = string_of(member(&problem, "msg"))) return *text;
  }
  return std::nullopt;
}

std::optional<std::string> message_in_details(const Json& details) {
  if (details.is_array()) return first_problem_message(details);
  if (details.is_string()) return first_specific({&details});
  return first_specific({member(&details, "reason"), member(&details, "detail"), member(&details, "message")});
}

}  // namespace

std::optional<std::string> extract_server_message(std::string_view body_text) {
  const auto parsed = json::parse_json_value(body_text);
  if (!parsed) return std::nullopt;
  const Json* root = &*parsed;
  // "error" is the scope whatever it holds; "detail" is looked up in the root, not the scope.
  const Json* error = member(root, "error");
  const Json* scope = error != nullptr ? error : root;
  const Json* details = member(scope, "details");
  if (details == nullptr) details = member(root, "detail");
  if (details != nullptr) {
    if (auto message = message_in_details(*details)) return message;
  }
  return first_specific(
      {member(scope, "reason"), member(scope, "detail"), member(scope, "message"), member(root, "message")});
}

bool is_generic_server_message(std::string_view text) {
  const std::string folded = ascii_lowercase(trim_white_space(text));
  return folded == "error" || folded == "invalid request" || folded == "request failed";
}

}  // namespace brenvoly
