#pragma once
// Finding a message worth showing in an account-API error body.

#include <optional>
#include <string>
#include <string_view>

namespace brenvoly {

// The service's own explanation from an error body, taken unchanged; none when the body is not
// JSON or says nothing beyond a generic word.
std::optional<std::string> extract_server_message(std::string_view body_text);

// True when the text, trimmed of Unicode white space and with ASCII letters lower-cased, is only
// "error", "invalid request" or "request failed". A blank text is not generic.
bool is_generic_server_message(std::string_view text);

}  // namespace brenvoly
