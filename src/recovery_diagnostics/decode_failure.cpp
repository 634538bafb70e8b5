#include "recovery_diagnostics/decode_failure.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "json/decode_value.h"
#include "json/error_text.h"

namespace brenvoly {
namespace {

constexpr std::string_view missing_field_prefix = "missing field `";
constexpr std::array<std::string_view, 3> secret_fields{"registration_secret", "recovery_nonce", "device_fingerprint"};
constexpr std::string_view redacted = "[REDACTED]";

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void replace_all(std::string& text, std::string_view value, std::string_view replacement) {
  for (std::size_t at = text.find(value); at != std::string::npos; at = text.find(value, at + replacement.size())) {
    text.replace(at, value.size(), replacement);
  }
}

// Takes every form in which a decoder's text can show the value out of the text: a non-empty
// string as it is and as an error quotes it (escaped); a number or a boolean as an error shows
// it, between backticks (the backticks stay); the strings, numbers and booleans inside an array
// or an object alike. Null shows nothing.
void redact_value(std::string& text, const nlohmann::json& value) {
  std::vector<const nlohmann::json*> pending{&value};
  while (!pending.empty()) {
    const nlohmann::json& current = *pending.back();
    pending.pop_back();
    if (current.is_structured()) {
      for (const nlohmann::json& child : current) pending.push_back(&child);
    } else if (current.is_string()) {
      const auto& string = current.get_ref<const std::string&>();
      if (string.empty()) continue;
      replace_all(text, string, redacted);
      // describe_string gives `string "<escaped>"`.
      const std::string quoted = json::describe_string(string);
      const std::string_view escaped = std::string_view(quoted).substr(8, quoted.size() - 9);
      if (escaped != string) replace_all(text, escaped, redacted);
    } else if (current.is_number() || current.is_boolean()) {
      // found() gives "integer `5`", "floating point `1.5`" or "boolean `true`".
      const std::string found = json::parsed_value(current).found();
      const std::string_view shown = std::string_view(found).substr(found.find('`'));
      replace_all(text, shown, "`" + std::string(redacted) + "`");
    }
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
    if (member != body.end()) redact_value(text, *member);
  }
  return text;
}

}  // namespace brenvoly
