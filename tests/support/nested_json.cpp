#include "support/nested_json.h"

#include <utility>

namespace brenvoly {

nlohmann::json nested_arrays(std::size_t levels) {
  nlohmann::json value = nlohmann::json::array();
  for (std::size_t level = 1; level < levels; ++level) {
    nlohmann::json outer = nlohmann::json::array();
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

}  // namespace brenvoly
