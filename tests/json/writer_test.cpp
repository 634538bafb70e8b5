#include "json/write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/sample_records.h"

namespace brenvoly::json {
namespace {

using json_test::Assembly;
using json_test::Holder;
using json_test::Part;
using json_test::Sample;
using json_test::Secret;
using json_test::Shade;
using json_test::Strict;

TEST(JsonWriter, WritesEveryDeclaredKeyInOrderWithAbsentAsNull) {
  EXPECT_EQ(write_record(Sample{"n", std::nullopt, 3, {}, true}),
            R"({"name":"n","note":null,"count":3,"tags":[],"enabled":true})");
  EXPECT_EQ(write_record(Sample{"n", "x", 0, {"b", "a", "b"}, false}),
            R"({"name":"n","note":"x","count":0,"tags":["b","a","b"],"enabled":false})");

  Assembly assembly{"t", {Part{"a", std::nullopt}, Part{"b", "L"}}, std::nullopt, Shade::deep_blue,
                    nlohmann::json::parse(R"({"z":{"y":1,"x":[]},"a":null})")};
  EXPECT_EQ(write_record(assembly),
            R"({"title":"t","parts":[{"id":"a","label":null},{"id":"b","label":"L"}],"spare":null,)"
            R"("shade":"deep_blue","extra":{"a":null,"z":{"x":[],"y":1}}})");
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
  const std::string name = "quote\" back\\ slash/ \b\f\n\r\t \x01\x1f \x7f caf\xC3\xA9 \xF0\x9F\x98\x80";
  EXPECT_EQ(write_record(Sample{name, std::nullopt, 0, {}, true}),
            "{\"name\":\"quote\\\" back\\\\ slash/ \\b\\f\\n\\r\\t \\u0001\\u001f \x7f caf\xC3\xA9 \xF0\x9F\x98\x80\","
            "\"note\":null,\"count\":0,\"tags\":[],\"enabled\":true}");
}

TEST(JsonWriter, ReplacesBytesThatAreNotUtf8SoTheOutputStaysJson) {
  // A lone continuation byte and a cut-off sequence, around valid text.
  EXPECT_EQ(write_record(Sample{"a\x80" "b\xC3", std::nullopt, 0, {}, true}),
            write_record(Sample{"a\uFFFDb\uFFFD", std::nullopt, 0, {}, true}));
}

TEST(JsonWriter, WritesIntegersAtTheEdgesOfTheirRange) {
  EXPECT_EQ(write_record(Holder<std::uint64_t>{std::numeric_limits<std::uint64_t>::max()}),
            R"({"value":18446744073709551615})");
  EXPECT_EQ(write_record(Holder<std::int64_t>{std::numeric_limits<std::int64_t>::min()}),
            R"({"value":-9223372036854775808})");
  EXPECT_EQ(write_record(Holder<std::int8_t>{-128}), R"({"value":-128})");
  EXPECT_EQ(write_record(Holder<std::uint8_t>{255}), R"({"value":255})");
}

TEST(JsonWriter, EnumerationsAsTheirNamesAndUnnamedValuesAsNull) {
  EXPECT_EQ(write_record(Holder<Shade>{Shade::deep_blue}), R"({"value":"deep_blue"})");
  EXPECT_EQ(write_record(Holder<Shade>{static_cast<Shade>(7)}), R"({"value":null})");
}

TEST(JsonWriter, ListsAndIndentedRecords) {
  EXPECT_EQ(write_list(std::vector<Part>{}), "[]");
  EXPECT_EQ(write_list(std::vector<Part>{{"a", "x"}, {"b", std::nullopt}}),
            R"([{"id":"a","label":"x"},{"id":"b","label":null}])");
  EXPECT_EQ(write_record_indented(Strict{false, true, false}),
            "{\n  \"first\": false,\n  \"second\": true,\n  \"third\": false\n}");
}

TEST(JsonWriter, AppendsToAReplyBeingBuilt) {
  std::string out = "[";
  append_record(out, Part{"a", std::nullopt});
  EXPECT_EQ(out, R"([{"id":"a","label":null})");
}

template <class Record>
concept has_any_writer = requires(const Record& record) { write_record(record); } ||
                         requires(const Record& record) { write_record_indented(record); } ||
                         requires(const std::vector<Record>& list) { write_list(list); } ||
                         requires(const Record& record, std::string& out) { append_record(out, record); };

TEST(JsonWriter, RecordsMarkedNeverWrittenHaveNoWriterButDecode) {
  static_assert(has_any_writer<Sample>);
  static_assert(!has_any_writer<Secret>);
  const auto secret = decode_record<Secret>(R"({"token":"t"})");
  ASSERT_TRUE(secret) << secret.error();
  EXPECT_EQ(secret->token, "t");
}

TEST(JsonWriter, WhatIsWrittenReadsBackTheSame) {
  const Sample samples[] = {
      {"", std::nullopt, 0, {}, true},
      {"\"\\\x01\xE2\x82\xAC", "\n", 4294967295U, {"", "\t"}, false},
  };
  for (const auto& sample : samples) {
    const auto text = write_record(sample);
    SCOPED_TRACE(text);
    const auto from_text = decode_record<Sample>(text);
    ASSERT_TRUE(from_text) << from_text.error();
    EXPECT_EQ(*from_text, sample);
    const auto from_value = decode_record<Sample>(nlohmann::json::parse(text));
    ASSERT_TRUE(from_value) << from_value.error();
    EXPECT_EQ(*from_value, sample);
  }
}

}  // namespace
}  // namespace brenvoly::json
