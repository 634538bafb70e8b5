#pragma once
// How the partner ID and the access code typed by a user are reduced to their canonical
// forms. Both never fail; the callers check the length of the result.

#include <string>
#include <string_view>

namespace brenvoly {

// The ASCII digits 0-9 in order; every other character (other scripts' digits too) dropped.
std::string keep_ascii_digits(std::string_view text);

// The ASCII letters and digits in order, letters upper-cased; everything else dropped.
std::string normalize_access_code(std::string_view text);

}  // namespace brenvoly
