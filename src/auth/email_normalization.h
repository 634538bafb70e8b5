#pragma once
// The form in which the account commands send the e-mail address the user typed.

#include <string>
#include <string_view>

namespace brenvoly {

// Unicode white space removed from both ends, then lower-cased by the full Unicode mapping (a
// final capital sigma becomes ς). Bytes that are not UTF-8 become U+FFFD.
std::string normalize_email(std::string_view email);

}  // namespace brenvoly
