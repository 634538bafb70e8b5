#include "json/document.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/decode_value.h"

namespace brenvoly::json {
namespace {

struct SyntaxCase {
  std::string text;
  std::string error;
};

TEST(JsonDocument, RefusesMalformedTextWithTheFirstProblemAndItsPosition) {
  const SyntaxCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"{}\v", "trailing characters at line 1 column 3"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"\f{}", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\n  \"a\": 1,\n}", "trailing comma at line 3 column 1"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{a:1}", "key must be a string at line 1 column 2"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1,\n2\n", "EOF while parsing a list at line 3 column 0"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"True", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"+1", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {".5", "expected value at line 1 column 1"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-1.5e999", "number out of range at line 1 column 8"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},         // overlong
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},     // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"}, // above U+10FFFF
      {"\"\xE2\x82\"", "invalid unicode code point at line 1 column 2"},         // cut short
      {"\"\xE2\x82", "EOF while parsing a string at line 1 column 3"},
      {"\xFF", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto doc = parse_document(c.text);
    ASSERT_FALSE(doc);
    EXPECT_EQ(doc.error(), c.error);
  }
}

TEST(JsonDocument, AcceptsOneValueWithOnlyJsonWhitespaceAround) {
  for (const std::string_view text : {" \t\r\n{}\n\r\t ", "[]", "-0", "0.5e-3", "1E+2", "1e-400", "null", "\"\"",
                                      "123456789012345678901234567890", "{\"a\":[{},[],\"\",0,true,false,null]}"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(parse_document(text));
  }
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nested_objects(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "0";
  return text + std::string(depth, '}');
}

TEST(JsonDocument, NestingStopsAfter127Levels) {
  EXPECT_TRUE(parse_document(nested_arrays(127)));
  EXPECT_TRUE(parse_document(nested_objects(127)));

  const auto arrays = parse_document(nested_arrays(128));
  ASSERT_FALSE(arrays);
  EXPECT_EQ(arrays.error(), "recursion limit exceeded at line 1 column 128");

  const auto objects = parse_document(nested_objects(128));
  ASSERT_FALSE(objects);
  EXPECT_EQ(objects.error(), "recursion limit exceeded at line 1 column 636");

  // Depth, not the count of containers, is what counts.
  std::string siblings = "[";
  for (int i = 0; i < 200; ++i) siblings += nested_arrays(100) + ",";
  siblings += "0]";
  EXPECT_TRUE(parse_document(siblings));

  // Far deeper input is refused without exhausting the stack.
  EXPECT_FALSE(parse_document(nested_arrays(1'000'000)));
}

struct StringCase {
  std::string text;
  std::string decoded;
};

TEST(JsonDocument, DecodesStringEscapesAndKeepsUtf8) {
  const StringCase cases[] = {
      {"\"plain\"", "plain"},
      {"\"caf\\u00e9\"", "caf\xC3\xA9"},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
      {"\"\\ud83d\\ude00!\"", "\xF0\x9F\x98\x80!"},
      {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
      {"\"a\\u0000b\"", std::string("a\0b", 3)},
      {"\"before \\n after \xE2\x82\xAC\"", "before \n after \xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto doc = parse_document(c.text);
    ASSERT_TRUE(doc) << doc.error();
    EXPECT_EQ(doc->text(0), c.decoded);
  }
}

TEST(JsonDocument, EscapedStringsDoNotDisturbEachOther) {
  const auto doc = parse_document(R"(["a\nb","plain","\u0041\u0042",{"k\"ey":"v"}])");
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->text(1), "a\nb");
  EXPECT_EQ(doc->text(2), "plain");
  EXPECT_EQ(doc->text(3), "AB");
  EXPECT_EQ(doc->text(5), "k\"ey");
  EXPECT_EQ(doc->text(6), "v");
}

TEST(JsonParsedValue, StrictParseKeepsTheLastOfRepeatedKeys) {
  const auto value = parse_json_value(R"({"b":1,"a":{"x":[1,-2,18446744073709551615,0.5]},"b":"last"})");
  ASSERT_TRUE(value) << value.error();
  EXPECT_EQ(value->dump(), R"({"a":{"x":[1,-2,18446744073709551615,0.5]},"b":"last"})");

  const auto refused = parse_json_value("{\"a\":1} 2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "trailing characters at line 1 column 9");
}

}  // namespace
}  // namespace brenvoly::json
