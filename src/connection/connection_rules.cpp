#include "connection/connection_rules.h"

namespace brenvoly {
namespace {

// Byte tests rather than <cctype>: these must not depend on the locale, and every byte of
// a multi-byte character is outside the ASCII range.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

std::string keep_ascii_digits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (is_ascii_digit(c)) digits += c;
  }
  return digits;
}

std::string normalize_access_code(std::string_view text) {
  std::string code;
  for (const char c : text) {
    if (is_ascii_lower(c)) {
      code += static_cast<char>(c - 'a' + 'A');
    } else if (is_ascii_upper(c) || is_ascii_digit(c)) {
      code += c;
    }
  }
  return code;
}

}  // namespace brenvoly
