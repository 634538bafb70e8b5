#pragma once
// The forms in which the account commands send what the user typed.

#include <string>
#include <string_view>

namespace brenvoly {

// Unicode white space removed from both ends; nothing else changes. Bytes that are not UTF-8
// become U+FFFD.
std::string trim_unicode_white_space(std::string_view text);

// Trimmed, then lower-cased by the full Unicode mapping (a final capital sigma becomes ς).
std::string normalize_email(std::string_view email);

}  // namespace brenvoly
