#pragma once
// A field that keeps any JSON value as it came, e.g. a relayed message's payload. Included by
// the records that have such a field, since the member itself is a full nlohmann::json.

#include <nlohmann/json.hpp>
#include <string>

#include "json/codec.h"

namespace brenvoly::json {

template <>
struct codec<nlohmann::json> {
  template <class Value>
  static read_result read(const Value& value, nlohmann::json& out) {
    out = value.to_json();
    return {};
  }
  // nlohmann objects hold their keys sorted, so nested objects are written with sorted keys.
  static void write(std::string& out, const nlohmann::json& value) {
    out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
};

}  // namespace brenvoly::json
