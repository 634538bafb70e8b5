#pragma once
// Decoding records from a JSON value that the caller has already parsed:
//   json::decode_record<SignalingTicketOut>(value) -> expected<SignalingTicketOut, std::string>
//   json::decode_list<RequestOut>(value)
// Object members are visited in ascending byte order of their keys (a parsed object holds
// each key once, the last one given), surplus array elements fail with "invalid length N,
// expected fewer elements in array", and errors carry no line or column.

#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.h"
#include "json/decode_text.h"
#include "lib/expected.h"

namespace brenvoly::json {

// Parses text by the strict reader's rules (one value, valid UTF-8, at most 127 levels);
// repeated keys keep their last value. Numbers are held as nlohmann's parser holds them: an
// integer with a minus sign as signed, any other integer as unsigned, the rest as a double.
//
// A parsed value gives the same verdict as its text: a signed zero stands for "-0", which
// unsigned fields refuse. A value built in code should therefore hold zero as unsigned (0u).
expected<nlohmann::json, std::string> parse_json_value(std::string_view text);

class parsed_value {
 public:
  struct member;

  explicit parsed_value(const nlohmann::json& value) : value_(&value) {}

  value_kind kind() const;
  bool boolean() const { return value_->get<bool>(); }
  std::string_view string() const { return value_->get_ref<const std::string&>(); }
  std::optional<std::string_view> integer_lexeme(integer_scratch& scratch) const;
  double number() const { return value_->get<double>(); }
  std::string found() const;
  std::size_t size() const { return value_->size(); }

  template <class F>
  read_result for_each_element(F&& visit) const {
    for (const auto& element : *value_) {
      if (auto result = visit(parsed_value(element)); !result) return result;
    }
    return {};
  }

  // Member is a parameter only so that the body is checked once `member` is complete.
  template <class F, class Member = member>
  read_result for_each_member(F&& visit) const {
    for (const auto& [key, value] : value_->items()) {
      if (auto result = visit(Member{key, parsed_value(value)}); !result) return result;
    }
    return {};
  }

  std::string located(std::string message) const { return message; }
  std::string located_end(std::string message) const { return message; }
  std::string surplus_element(std::size_t length) const { return invalid_length(length, "fewer elements in array"); }

  nlohmann::json to_json() const { return *value_; }

 private:
  const nlohmann::json* value_;
};

struct parsed_value::member {
  std::string_view key;
  parsed_value value;
  std::string key_error(std::string message) const { return message; }
};

namespace detail {

template <class T>
expected<T, std::string> decode_value_as(const nlohmann::json& value) {
  T out{};
  if (auto result = codec<T>::read(parsed_value(value), out); !result) return unexpected(std::move(result.error()));
  return out;
}

}  // namespace detail

// Constrained to nlohmann::json itself so that a string argument never converts to a value.
template <described_record Record, std::same_as<nlohmann::json> Json>
expected<Record, std::string> decode_record(const Json& value) {
  return detail::decode_value_as<Record>(value);
}

template <described_record Record, std::same_as<nlohmann::json> Json>
expected<std::vector<Record>, std::string> decode_list(const Json& value) {
  return detail::decode_value_as<std::vector<Record>>(value);
}

}  // namespace brenvoly::json
