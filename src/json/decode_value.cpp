#include "json/decode_value.h"

#include <charconv>

#include "json/document.h"

namespace brenvoly::json {

expected<nlohmann::json, std::string> parse_json_value(std::string_view text) {
  auto doc = parse_document(text);
  if (!doc) return unexpected(std::move(doc.error()));
  return text_value(*doc, 0).to_json();
}

value_kind parsed_value::kind() const {
  switch (value_->type()) {
    case nlohmann::json::value_t::boolean: return value_kind::boolean;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float: return value_kind::number;
    case nlohmann::json::value_t::string: return value_kind::string;
    case nlohmann::json::value_t::array: return value_kind::array;
    case nlohmann::json::value_t::object: return value_kind::object;
    case nlohmann::json::value_t::binary: return value_kind::bytes;
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: break;
  }
  return value_kind::null;
}

std::optional<std::string_view> parsed_value::integer_lexeme(integer_scratch& scratch) const {
  const auto print = [&](auto number) {
    return std::string_view(scratch.data(),
                            std::to_chars(scratch.data(), scratch.data() + scratch.size(), number).ptr);
  };
  if (value_->is_number_unsigned()) return print(value_->get<std::uint64_t>());
  if (value_->is_number_integer()) {
    // A parser holds every integer without a minus sign as unsigned, so a signed zero was
    // written "-0": an unsigned field refuses it, as it refuses the text.
    const auto number = value_->get<std::int64_t>();
    if (number == 0) return std::string_view("-0");
    return print(number);
  }
  return std::nullopt;
}

std::string parsed_value::found() const {
  integer_scratch scratch;
  switch (kind()) {
    case value_kind::null: return "null";
    case value_kind::boolean: return describe_boolean(boolean());
    case value_kind::number:
      if (const auto lexeme = integer_lexeme(scratch)) return describe_integer(*lexeme);
      return describe_floating(value_->get<double>());
    case value_kind::string: return describe_string(string());
    case value_kind::array: return "sequence";
    case value_kind::object: return "map";
    case value_kind::bytes: break;
  }
  return "byte array";
}

}  // namespace brenvoly::json
