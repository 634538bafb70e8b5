#pragma once
// Walking UTF-8 text one Unicode scalar value at a time.

#include <string>
#include <string_view>

namespace brenvoly {

inline constexpr char32_t replacement_character = U'\uFFFD';

// Removes the first character from a non-empty text and returns it. A byte that does not start
// a valid sequence is taken alone and returned as U+FFFD, so no valid character after it is lost.
char32_t pop_code_point(std::string_view& text);

void append_utf8(std::string& out, char32_t code_point);

bool is_valid_utf8(std::string_view text);

// The text with every byte that pop_code_point cannot decode replaced by U+FFFD.
std::string replace_invalid_utf8(std::string_view text);

}  // namespace brenvoly
