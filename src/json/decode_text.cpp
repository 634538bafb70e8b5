#include "json/decode_text.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace brenvoly::json {
namespace {

// As nlohmann's parser holds a number: an integer with a minus sign as signed (so -0 is a
// signed zero), any other integer as unsigned, the rest as a double.
nlohmann::json number_value(std::string_view lexeme, bool integral) {
  const auto* end = lexeme.data() + lexeme.size();
  if (integral && lexeme.starts_with('-')) {
    std::int64_t signed_value = 0;
    if (const auto r = std::from_chars(lexeme.data(), end, signed_value); r.ec == std::errc{}) return signed_value;
  } else if (integral) {
    std::uint64_t unsigned_value = 0;
    if (const auto r = std::from_chars(lexeme.data(), end, unsigned_value); r.ec == std::errc{}) return unsigned_value;
  }
  double value = 0;
  std::from_chars(lexeme.data(), end, value);
  return value;
}

}  // namespace

double text_value::number() const {
  const auto lexeme = doc_->text(index_);
  double value = 0;
  std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  return value;
}

std::string text_value::found() const {
  switch (kind()) {
    case value_kind::null: return "null";
    case value_kind::boolean: return describe_boolean(boolean());
    case value_kind::number: {
      const auto lexeme = doc_->text(index_);
      if (node().integral) return describe_integer(lexeme);
      return describe_floating(number());
    }
    case value_kind::string: return describe_string(string());
    case value_kind::array: return "sequence";
    case value_kind::object: return "map";
    case value_kind::bytes: break;
  }
  return "byte array";
}

nlohmann::json text_value::to_json() const {
  switch (kind()) {
    case value_kind::boolean: return boolean();
    case value_kind::number: return number_value(doc_->text(index_), node().integral);
    case value_kind::string: return std::string(string());
    case value_kind::array: {
      auto array = nlohmann::json::array();
      (void)for_each_element([&](const text_value& element) -> read_result {
        array.push_back(element.to_json());
        return {};
      });
      return array;
    }
    case value_kind::object: {
      auto object = nlohmann::json::object();
      (void)for_each_member([&](const member& m) -> read_result {
        object[std::string(m.key)] = m.value.to_json();
        return {};
      });
      return object;
    }
    case value_kind::null:
    case value_kind::bytes: break;
  }
  return nullptr;
}

}  // namespace brenvoly::json
