#include "json/error_text.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace brenvoly::json {
namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of(std::span<const std::string_view> names) {
  const auto quoted = [](std::string_view name) { return "`" + std::string(name) + "`"; };
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted(names[i]);
  }
  return text;
}

}  // namespace

std::string describe_boolean(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

std::string describe_integer(std::string_view digits) { return "integer `" + std::string(digits) + "`"; }

std::string describe_floating(double value) {
  // Shortest digits that read back as the same number, never in exponent form, and always
  // with a decimal point so that 3.0 does not look like an integer.
  std::array<char, 400> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed).ptr;
  std::string digits(buffer.data(), end);
  if (digits.find('.') == std::string::npos) digits += ".0";
  return "floating point `" + digits + "`";
}

std::string describe_string(std::string_view value) {
  std::string text = "string \"";
  for (const char c : value) {
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          std::array<char, 8> escape{};
          std::snprintf(escape.data(), escape.size(), "\\u{%x}", static_cast<unsigned>(c));
          text += escape.data();
        } else {
          text += c;
        }
    }
  }
  return text + "\"";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return "invalid type: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  return "invalid value: " + std::string(found) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string duplicate_field(std::string_view key) { return "duplicate field `" + std::string(key) + "`"; }

std::string unknown_field(std::string_view key, std::span<const std::string_view> expected) {
  return "unknown field `" + std::string(key) + "`, expected " + one_of(expected);
}

std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected) {
  return "unknown variant `" + std::string(name) + "`, expected " + one_of(expected);
}

std::string struct_with_elements(std::string_view name, std::size_t count) {
  return "struct " + std::string(name) + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

}  // namespace brenvoly::json
