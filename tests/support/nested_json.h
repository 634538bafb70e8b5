#pragma once
// JSON values nested deeper than the program reads, writes or copies.

#include <cstddef>
#include <nlohmann/json.hpp>

namespace brenvoly {

// `levels` arrays, each holding the next, built without recursion.
nlohmann::json nested_arrays(std::size_t levels);

}  // namespace brenvoly
