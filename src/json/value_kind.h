#pragma once
// The kinds of JSON value the record reader tells apart.

#include <cstdint>

namespace brenvoly::json {

// `bytes` exists only in values built by other means than parsing JSON text.
enum class value_kind : std::uint8_t { null, boolean, number, string, array, object, bytes };

}  // namespace brenvoly::json
