#pragma once
// The reader's error texts, worded as "invalid type: null, expected a string". The text path
// appends " at line L column C"; these builders never do.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace brenvoly::json {

// What was found, as named in an error: "null", "boolean `true`", "integer `5`",
// "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_boolean(bool value);
std::string describe_integer(std::string_view digits);
std::string describe_floating(double value);
std::string describe_string(std::string_view value);

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_field(std::string_view key, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> expected);

// "struct Name with N elements" (singular for one).
std::string struct_with_elements(std::string_view name, std::size_t count);

}  // namespace brenvoly::json
