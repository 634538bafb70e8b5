#pragma once
// Decoding records from JSON text:
//   json::decode_record<TokenResponse>(text)  -> expected<TokenResponse, std::string>
//   json::decode_list<RequestOut>(text)       -> expected<std::vector<RequestOut>, std::string>
// Members are read in the order written; a repeated key of the record fails. Errors end
// with " at line L column C".

#include <concepts>
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/codec.h"
#include "json/document.h"
#include "lib/expected.h"

namespace brenvoly::json {

// A value of a parsed document, as the codecs read it.
class text_value {
 public:
  struct member;

  text_value(const document& doc, std::size_t index) : doc_(&doc), index_(index) {}

  value_kind kind() const { return node().kind; }
  bool boolean() const { return node().boolean; }
  std::string_view string() const { return doc_->text(index_); }
  std::optional<std::string_view> integer_lexeme(integer_scratch&) const {
    if (!node().integral) return std::nullopt;
    return doc_->text(index_);
  }
  double number() const;
  std::string found() const;
  std::size_t size() const { return node().count; }

  template <class F>
  read_result for_each_element(F&& visit) const {
    auto child = index_ + 1;
    for (std::size_t i = 0; i < node().count; ++i) {
      if (auto result = visit(text_value(*doc_, child)); !result) return result;
      child += doc_->at(child).span;
    }
    return {};
  }

  // Member is a parameter only so that the body is checked once `member` is complete.
  template <class F, class Member = member>
  read_result for_each_member(F&& visit) const {
    auto key = index_ + 1;
    for (std::size_t i = 0; i < node().count; ++i) {
      const text_value value(*doc_, key + 1);
      if (auto result = visit(Member{doc_->text(key), value, doc_->at(key).end}); !result) return result;
      key = value.index_ + value.node().span;
    }
    return {};
  }

  // Scalars are placed at their last byte, arrays and objects at their opening bracket.
  std::string located(std::string message) const {
    const auto& n = node();
    const bool container = n.kind == value_kind::array || n.kind == value_kind::object;
    return doc_->located(std::move(message), container ? n.begin + 1 : n.end);
  }
  std::string located_end(std::string message) const { return doc_->located(std::move(message), node().end); }
  std::string surplus_element(std::size_t) const { return doc_->located("trailing characters", node().begin + 1); }

  // The value as nlohmann::json (repeated keys keep the last value), for raw-value fields.
  nlohmann::json to_json() const;

 private:
  const document::node& node() const { return doc_->at(index_); }

  const document* doc_;
  std::size_t index_;
};

struct text_value::member {
  std::string_view key;
  text_value value;
  std::size_t key_end;
  std::string key_error(std::string message) const { return value.doc_->located(std::move(message), key_end); }
};

namespace detail {

template <class T>
expected<T, std::string> decode_text_as(std::string_view text) {
  auto doc = parse_document(text);
  if (!doc) return unexpected(std::move(doc.error()));
  T out{};
  if (auto result = codec<T>::read(text_value(*doc, 0), out); !result) return unexpected(std::move(result.error()));
  return out;
}

}  // namespace detail

template <described_record Record>
expected<Record, std::string> decode_record(std::string_view text) {
  return detail::decode_text_as<Record>(text);
}

// A JSON array of records; one failing element fails the list.
template <described_record Record>
expected<std::vector<Record>, std::string> decode_list(std::string_view text) {
  return detail::decode_text_as<std::vector<Record>>(text);
}

// The parsed-value readers, defined in "json/decode_value.h". Declared here so that a parsed
// value never takes the text overloads through nlohmann's implicit conversion to a string.
template <described_record Record, std::same_as<nlohmann::json> Json>
expected<Record, std::string> decode_record(const Json& value);
template <described_record Record, std::same_as<nlohmann::json> Json>
expected<std::vector<Record>, std::string> decode_list(const Json& value);

}  // namespace brenvoly::json
