#pragma once
// Cleaning of diagnostic texts and values: drops secrets and bounds the size of a record.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brenvoly {

inline constexpr std::size_t max_diagnostic_text_length = 256;  // Unicode scalar values
inline constexpr std::size_t max_diagnostic_array_items = 32;
// Arrays and objects nested deeper than this are written as null: the JSON writer recurses,
// so an unbounded depth sent by the front end could exhaust the stack.
inline constexpr std::size_t max_diagnostic_depth = 64;

// Without control characters (U+0000..U+001F, U+007F..U+009F), cut to the first 256
// characters; a byte that is not part of valid UTF-8 becomes U+FFFD.
std::string sanitize_diagnostic_text(std::string_view text);

// Texts cleaned, arrays cut to 32 items, object entries passed through the key filter, at
// every depth; numbers, booleans and null unchanged.
nlohmann::json sanitize_diagnostic_value(nlohmann::json value);

// None when the key names a secret (or a candidate outside the few allowed); otherwise the
// entry with its key and value cleaned.
std::optional<std::pair<std::string, nlohmann::json>> filter_diagnostic_entry(std::string_view key,
                                                                              nlohmann::json value);

}  // namespace brenvoly
