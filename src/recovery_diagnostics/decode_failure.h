#pragma once
// What the recovery log and the user are told about a service answer that did not decode:
// a short reason code and the decoder's text with the answer's secrets taken out.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace brenvoly {

// The reason of every decode failure other than a missing field, and the details key under
// which a decode or parse error text is recorded.
inline constexpr std::string_view decode_error_code = "decode_error";

// "missing_<field>" for a decoder text that begins "missing field `<field>`" with a field name
// of ASCII letters, digits and underscores; `decode_error_code` for anything else.
std::string decode_failure_reason(std::string_view error_text);

// The error text with the values of the body's top-level "registration_secret",
// "recovery_nonce" and "device_fingerprint" replaced by "[REDACTED]", in that order of keys,
// whatever their type: every occurrence of a non-empty string (as sent, and as an error quotes
// it), every number or boolean as an error shows it ("integer `[REDACTED]`"), and the same for
// the strings, numbers and booleans inside an array or an object. A body that is not an object
// leaves the text as it is.
std::string redact_decode_error(std::string_view error_text, const nlohmann::json& body);

}  // namespace brenvoly
