#pragma once
// ASCII-only case folding and trimming for protocol texts (header names, media types, keys):
// these must not follow the user's locale, and bytes outside ASCII stay as they are.

#include <string>
#include <string_view>

namespace brenvoly {

std::string ascii_lowercase(std::string_view text);

bool ascii_iequals(std::string_view a, std::string_view b);

// The text without spaces and tabs at either end; a view into `text`.
std::string_view trim_spaces_and_tabs(std::string_view text);

}  // namespace brenvoly
