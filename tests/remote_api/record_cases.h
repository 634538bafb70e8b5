#pragma once
// Tables for the service record tests. Cases name the reader they run through, so one table can
// mix records: a reply case decodes the body and writes the record back as the command answers
// it; a refusal case expects the reader to fail with the given reason.

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "json/decode_value.h"
#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly::record_test {

using reply_reader = expected<std::string, std::string> (*)(std::string_view body);
using error_reader = std::optional<std::string> (*)(std::string_view body);

template <auto Parse, auto Write>
expected<std::string, std::string> reply_of(std::string_view body) {
  auto record = Parse(body);
  if (!record) return unexpected(std::move(record).error());
  return Write(*record);
}

template <auto Read>
std::optional<std::string> error_of(std::string_view body) {
  auto record = Read(body);
  if (record) return std::nullopt;
  return std::move(record).error();
}

// The records read from a parsed value get the value the way their callers make it: the body
// parsed by the strict reader, a repeated key keeping its last value.
template <auto Read>
auto read_parsed(std::string_view body) {
  auto value = json::parse_json_value(body);
  if (!value) throw std::invalid_argument("test body is not JSON: " + value.error());
  return Read(*value);
}

// The key of the first member in which two records differ, by the record's own field table;
// for records that are never written and so cannot be compared as text.
template <json::described_record Record>
std::optional<std::string> first_difference(const Record& actual, const Record& expected) {
  std::optional<std::string> key;
  std::apply(
      [&](const auto&... field) {
        ((key || actual.*field.member == expected.*field.member ? void() : void(key = std::string(field.key))), ...);
      },
      json::record_descriptor<Record>::fields);
  return key;
}

// The object body with one member set or removed; its keys come out sorted.
std::string with_member(std::string_view body, const std::string& key, const nlohmann::json& value);
std::string without_member(std::string_view body, const std::string& key);

struct ReplyCase {
  reply_reader reply;
  std::string body;
  std::string written;
};

struct RefusalCase {
  error_reader read;
  std::string body;
  std::string error;
};

void expect_replies(std::span<const ReplyCase> cases);

// Value path: the error text reaches the front end, so it must match whole.
void expect_errors(std::span<const RefusalCase> cases);

// Text path: the reason, followed by the position that only diagnostics see.
void expect_reasons(std::span<const RefusalCase> cases);

}  // namespace brenvoly::record_test
