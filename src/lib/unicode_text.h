#pragma once
// Unicode White_Space in UTF-8 text, by ICU's character data. A byte that is not part of valid
// UTF-8 counts as a character that is not white space.

#include <string_view>

namespace brenvoly {

// The text without the White_Space characters at either end; a view into `text`.
std::string_view trim_white_space(std::string_view text);

// True when the text is empty or only White_Space. Only decides presence: a present value is
// used exactly as given.
bool is_blank_text(std::string_view text);

}  // namespace brenvoly
