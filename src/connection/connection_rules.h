#pragma once
// How the partner ID and the access code typed by a user are reduced to their canonical
// forms, and the partner-ID check of a connection request.

#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"

namespace brenvoly {

// The ASCII digits 0-9 in order; every other character (other scripts' digits too) dropped.
std::string keep_ascii_digits(std::string_view text);

// The nine ASCII digits of the text, or invalid_connection_request when there are not exactly
// nine of them or all nine are zeros.
expected<std::string, AppError> normalize_partner_id(std::string_view text);

// The text without Unicode White_Space and hyphen-minus (other dashes stay), in full Unicode
// upper case (ß becomes SS), independent of the locale. Bytes that are not UTF-8 become U+FFFD.
std::string normalize_passcode(std::string_view text);

// The ASCII letters and digits in order, letters upper-cased; everything else dropped.
std::string normalize_access_code(std::string_view text);

}  // namespace brenvoly
