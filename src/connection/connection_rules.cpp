#include "connection/connection_rules.h"

#include <algorithm>
#include <cstdint>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace brenvoly {
namespace {

constexpr std::size_t partner_id_length = 9;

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

expected<std::string, AppError> normalize_partner_id(std::string_view text) {
  std::string digits = keep_ascii_digits(text);
  if (digits.size() != partner_id_length || std::ranges::all_of(digits, [](char c) { return c == '0'; })) {
    return unexpected(AppError::invalid_connection_request("Enter a valid 9-digit Brenvoly partner ID."));
  }
  return digits;
}

std::string normalize_passcode(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  icu::UnicodeString kept;
  for (std::int32_t offset = 0; offset < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, offset, length, c);
    if (c < 0) {
      kept.append(static_cast<UChar32>(0xFFFD));
    } else if (c != '-' && !u_isUWhiteSpace(c)) {
      kept.append(c);
    }
  }
  // The root locale gives the language-neutral full mapping (no Turkish dotted I).
  kept.toUpper(icu::Locale::getRoot());
  std::string out;
  kept.toUTF8String(out);
  return out;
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
