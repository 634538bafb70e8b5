#include "recovery_diagnostics/decode_failure.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

namespace brenvoly {
namespace {

constexpr std::string_view missing_field_prefix = "missing field `";
constexpr std::array<std::string_view, 3> secret_fields{"registration_secret", "recovery_nonce", "device_fingerprint"};
constexpr std::string_view redacted = "[REDACTED]";

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void replace_all(std::string& text, std::string_view value) {
  for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + redacted.size())) {
    text.replace(at, value.size(), redacted);
  }
}

}  // namespace

std::string decode_failure_reason(std::string_view error_text) {
  if (error_text.starts_with(missing_field_prefix)) {
    const std::string_view rest = error_text.substr(missing_field_prefix.size());
    const std::string_view name = rest.substr(0, rest.find('`'));
    // An empty name names no field.
    if (name.size() < rest.size() && !name.empty() && std::ranges::all_of(name, is_name_character)) {
      return "missing_" + std::string(name);
    }
  }
  return std::string(decode_error_code);
}

std::string redact_decode_error(std::string_view error_text, const nlohmann::json& body) {
  std::string text(error_text);
  if (!body.is_object()) return text;
  for (const std::string_view field : secret_fields) {
    const auto member = body.find(field);
    if (member == body.end() || !member->is_string()) continue;
    const auto& value = member->get_ref<const std::string&>();
    if (!value.empty()) replace_all(text, value);
  }
  return text;
}

}  // namespace brenvoly
