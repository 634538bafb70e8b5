#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/sample_records.h"

namespace brenvoly::json {
namespace {

using json_test::Assembly;
using json_test::Holder;
using json_test::Part;
using json_test::Sample;
using json_test::Shade;
using json_test::Single;
using json_test::Strict;

// The same input read from text and from the value the framework's parser makes of it.
template <class T>
struct BothPaths {
  expected<T, std::string> text;
  expected<T, std::string> value;
};

template <class T>
BothPaths<T> decode_both(const std::string& text) {
  return {decode_record<T>(text), decode_record<T>(nlohmann::json::parse(text))};
}

// An empty error means the path decodes.
struct ErrorCase {
  std::string input;
  std::string text_error;
  std::string value_error;
};

template <class T>
void expect_errors(const std::vector<ErrorCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = decode_both<T>(c.input);
    if (c.text_error.empty()) {
      EXPECT_TRUE(result.text) << result.text.error();
    } else {
      ASSERT_FALSE(result.text);
      EXPECT_EQ(result.text.error(), c.text_error);
    }
    if (c.value_error.empty()) {
      EXPECT_TRUE(result.value) << result.value.error();
    } else {
      ASSERT_FALSE(result.value);
      EXPECT_EQ(result.value.error(), c.value_error);
    }
  }
}

struct SampleCase {
  std::string input;
  Sample expected;
};

TEST(JsonRecordReader, ReadsObjectAndArrayFormsOnBothPaths) {
  const SampleCase cases[] = {
      {R"({"name":"n","note":"x","count":3,"tags":["a","a"],"enabled":false})", {"n", "x", 3, {"a", "a"}, false}},
      {R"({"count":3,"name":"n"})", {"n", std::nullopt, 3, {}, true}},
      {R"({"name":"n","note":null,"count":0,"other":{"deep":[1,{"x":null}]},"Count":"x"})",
       {"n", std::nullopt, 0, {}, true}},
      {R"({"x":1,"x":[2],"name":"","count":4294967295})", {"", std::nullopt, 4294967295U, {}, true}},
      {"\n {\"name\":\"n\",\"count\":1}\r\n\t ", {"n", std::nullopt, 1, {}, true}},
      {R"(["n",null,4])", {"n", std::nullopt, 4, {}, true}},
      {R"(["n","x",4,["t"]])", {"n", "x", 4, {"t"}, true}},
      {R"(["n","x",4,[],false])", {"n", "x", 4, {}, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto result = decode_both<Sample>(c.input);
    ASSERT_TRUE(result.text) << result.text.error();
    ASSERT_TRUE(result.value) << result.value.error();
    EXPECT_EQ(*result.text, c.expected);
    EXPECT_EQ(*result.value, c.expected);
  }
}

TEST(JsonRecordReader, RefusesWhatTheRecordCannotHold) {
  expect_errors<Sample>({
      {R"({})", "missing field `name` at line 1 column 2", "missing field `name`"},
      {R"({"count":1})", "missing field `name` at line 1 column 11", "missing field `name`"},
      {R"({"name":"n"})", "missing field `count` at line 1 column 12", "missing field `count`"},
      {R"({"name":null,"count":1})", "invalid type: null, expected a string at line 1 column 12",
       "invalid type: null, expected a string"},
      {R"({"name":"n","count":"1"})", "invalid type: string \"1\", expected u32 at line 1 column 23",
       "invalid type: string \"1\", expected u32"},
      {R"({"name":"n","count":1,"tags":"a"})", "invalid type: string \"a\", expected a sequence at line 1 column 32",
       "invalid type: string \"a\", expected a sequence"},
      {R"({"name":"n","count":1,"tags":["a",1]})", "invalid type: integer `1`, expected a string at line 1 column 35",
       "invalid type: integer `1`, expected a string"},
      {R"({"name":"n","count":1,"tags":null})", "invalid type: null, expected a sequence at line 1 column 33",
       "invalid type: null, expected a sequence"},
      {R"({"name":"n","count":1,"enabled":null})", "invalid type: null, expected a boolean at line 1 column 36",
       "invalid type: null, expected a boolean"},
      {R"({"name":"n","count":1,"enabled":"true"})",
       "invalid type: string \"true\", expected a boolean at line 1 column 38",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"name":"n","count":1,"note":5})", "invalid type: integer `5`, expected a string at line 1 column 30",
       "invalid type: integer `5`, expected a string"},
      {R"({"name":{"a":1},"count":1})", "invalid type: map, expected a string at line 1 column 9",
       "invalid type: map, expected a string"},
      {R"("text")", "invalid type: string \"text\", expected struct Sample at line 1 column 6",
       "invalid type: string \"text\", expected struct Sample"},
      {"null", "invalid type: null, expected struct Sample at line 1 column 4",
       "invalid type: null, expected struct Sample"},
      {"true", "invalid type: boolean `true`, expected struct Sample at line 1 column 4",
       "invalid type: boolean `true`, expected struct Sample"},
      {"-12", "invalid type: integer `-12`, expected struct Sample at line 1 column 3",
       "invalid type: integer `-12`, expected struct Sample"},
      {"1.5", "invalid type: floating point `1.5`, expected struct Sample at line 1 column 3",
       "invalid type: floating point `1.5`, expected struct Sample"},
      {R"("a\"b\n")", "invalid type: string \"a\\\"b\\n\", expected struct Sample at line 1 column 8",
       "invalid type: string \"a\\\"b\\n\", expected struct Sample"},
  });
}

TEST(JsonRecordReader, ArrayFormNeedsEveryFieldUpToTheDefaultedOnes) {
  expect_errors<Sample>({
      {"[]", "invalid length 0, expected struct Sample with 5 elements at line 1 column 2",
       "invalid length 0, expected struct Sample with 5 elements"},
      {R"(["n",null])", "invalid length 2, expected struct Sample with 5 elements at line 1 column 10",
       "invalid length 2, expected struct Sample with 5 elements"},
      {R"([1,null,1])", "invalid type: integer `1`, expected a string at line 1 column 2",
       "invalid type: integer `1`, expected a string"},
      {R"(["n",null,1,[],true,"x"])", "trailing characters at line 1 column 21",
       "invalid length 6, expected fewer elements in array"},
      // A bad element is reported before the surplus.
      {R"(["n",null,1,[],"x","y"])", "invalid type: string \"x\", expected a boolean at line 1 column 18",
       "invalid type: string \"x\", expected a boolean"},
  });
  expect_errors<Single>({
      {"[]", "invalid length 0, expected struct Single with 1 element at line 1 column 2",
       "invalid length 0, expected struct Single with 1 element"},
      {"[7]", "", ""},
  });
}

TEST(JsonRecordReader, ReportsTheFirstProblemInReadingOrder) {
  expect_errors<Sample>({
      // Text reads as written, a parsed value in ascending key order.
      {R"({"name":5,"count":"x"})", "invalid type: integer `5`, expected a string at line 1 column 9",
       "invalid type: string \"x\", expected u32"},
      // A bad value wins over a missing field.
      {R"({"note":1})", "invalid type: integer `1`, expected a string at line 1 column 9",
       "invalid type: integer `1`, expected a string"},
      // Repeated keys: refused in text, also after null; the parsed value keeps the last.
      {R"({"name":"a","name":1,"count":1})", "duplicate field `name` at line 1 column 18",
       "invalid type: integer `1`, expected a string"},
      {R"({"note":null,"note":"x","name":"n","count":1})", "duplicate field `note` at line 1 column 19", ""},
      {R"({"name":"a","count":1,"name":"a"})", "duplicate field `name` at line 1 column 28", ""},
  });
  expect_errors<Strict>({
      {R"({"zeta":1,"first":2})", "unknown field `zeta`, expected one of `first`, `second`, `third` at line 1 column 7",
       "invalid type: integer `2`, expected a boolean"},
  });
}

TEST(JsonRecordReader, StrictRecordsRefuseKeysTheyDoNotDeclare) {
  expect_errors<Strict>({
      {R"({"first":true,"fourth":1})",
       "unknown field `fourth`, expected one of `first`, `second`, `third` at line 1 column 22",
       "unknown field `fourth`, expected one of `first`, `second`, `third`"},
      {R"({"First":true})", "unknown field `First`, expected one of `first`, `second`, `third` at line 1 column 8",
       "unknown field `First`, expected one of `first`, `second`, `third`"},
      {"{}", "", ""},
      {"[true]", "", ""},
      {"[true,true,true,true]", "trailing characters at line 1 column 17",
       "invalid length 4, expected fewer elements in array"},
  });
}

template <class T>
struct IntegerCase {
  std::string lexeme;
  T expected{};
  std::string error{};                       // empty: decodes; compared without the position
  std::optional<std::string> value_error{};  // when the parsed value differs from the text
};

template <class T>
void expect_integers(const std::vector<IntegerCase<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lexeme);
    const auto result = decode_both<Holder<T>>(R"({"value":)" + c.lexeme + "}");
    const auto value_error = c.value_error.value_or(c.error);
    for (const auto& [path, error] : {std::pair{&result.text, c.error}, std::pair{&result.value, value_error}}) {
      if (error.empty()) {
        ASSERT_TRUE(*path) << path->error();
        EXPECT_EQ((*path)->value, c.expected);
      } else {
        ASSERT_FALSE(*path);
        EXPECT_EQ(path->error().substr(0, error.size()), error);
      }
    }
  }
}

TEST(JsonRecordReader, IntegersAreWholeNumbersWithinTheFieldsRange) {
  expect_integers<std::uint32_t>({
      {"0", 0},
      {"4294967295", 4294967295U},
      {"4294967296", 0, "invalid value: integer `4294967296`, expected u32"},
      {"-1", 0, "invalid value: integer `-1`, expected u32"},
      {"-0", 0, "invalid value: integer `-0`, expected u32"},
      {"3.0", 0, "invalid type: floating point `3.0`, expected u32"},
      {"1e2", 0, "invalid type: floating point `100.0`, expected u32"},
      {"\"1\"", 0, "invalid type: string \"1\", expected u32"},
      {"null", 0, "invalid type: null, expected u32"},
      {"true", 0, "invalid type: boolean `true`, expected u32"},
  });
  expect_integers<std::uint8_t>({
      {"255", 255},
      {"256", 0, "invalid value: integer `256`, expected u8"},
  });
  // Beyond 64 bits the framework's parser holds a floating-point number.
  expect_integers<std::uint64_t>({
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", 0, "invalid value: integer `18446744073709551616`, expected u64",
       "invalid type: floating point `18446744073709551616.0`, expected u64"},
      {"99999999999999999999999", 0, "invalid value: integer `99999999999999999999999`, expected u64",
       "invalid type: floating point"},
  });
  expect_integers<std::int64_t>({
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", 0, "invalid value: integer `9223372036854775808`, expected i64"},
      {"-9223372036854775809", 0, "invalid value: integer `-9223372036854775809`, expected i64",
       "invalid type: floating point"},
      {"1.0", 0, "invalid type: floating point `1.0`, expected i64"},
  });
  expect_integers<std::int32_t>({
      {"-2147483648", INT32_MIN},
      {"-0", 0},
      {"2147483648", 0, "invalid value: integer `2147483648`, expected i32"},
  });
  expect_integers<std::int8_t>({
      {"-128", -128},
      {"-129", 0, "invalid value: integer `-129`, expected i8"},
  });
}

// ---- every number through both paths ----

// The verdict of one path, and the value when it decodes.
template <class T>
struct Verdict {
  bool decodes = false;
  T value{};
  std::string error;
};

template <class T>
Verdict<T> verdict_of(const expected<Holder<T>, std::string>& decoded) {
  if (!decoded) return {false, T{}, decoded.error()};
  return {true, decoded->value, {}};
}

// The text path, the strict reader's value (parse_json_value) and the framework parser's value
// must agree on every number, for every field type that reads one.
template <class T>
void expect_same_verdict(const std::string& text) {
  SCOPED_TRACE(text);
  const auto from_text = verdict_of<T>(decode_record<Holder<T>>(text));
  const auto parsed = parse_json_value(text);
  const auto from_value = parsed ? verdict_of<T>(decode_record<Holder<T>>(*parsed)) : Verdict<T>{false, T{}, parsed.error()};
  const auto framework = nlohmann::json::parse(text, nullptr, false);
  const auto from_framework = framework.is_discarded() ? Verdict<T>{false, T{}, "not parsed"}
                                                       : verdict_of<T>(decode_record<Holder<T>>(framework));
  EXPECT_EQ(from_value.decodes, from_text.decodes) << "text: " << from_text.error << "; value: " << from_value.error;
  EXPECT_EQ(from_framework.decodes, from_text.decodes)
      << "text: " << from_text.error << "; framework's value: " << from_framework.error;
  if (from_text.decodes && from_value.decodes) {
    EXPECT_EQ(from_value.value, from_text.value);
  }
  if (from_text.decodes && from_framework.decodes) {
    EXPECT_EQ(from_framework.value, from_text.value);
  }
}

TEST(JsonRecordReader, BothPathsGiveTheSameVerdictOnEveryNumber) {
  const std::string hundreds_of_digits = "1" + std::string(400, '0');
  const std::vector<std::string> numbers{
      "0", "-0", "1", "-1", "255", "256", "-128", "-129", "2147483647", "2147483648", "-2147483648", "-2147483649",
      "4294967295", "4294967296", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
      "-9223372036854775809", "18446744073709551615", "18446744073709551616", "99999999999999999999999",
      hundreds_of_digits, "-" + hundreds_of_digits, "0.0", "-0.0", "1.0", "0.5", "-1.5", "1e2", "1E-2", "-0e0",
      "1e308", "1e309", "-1e400", "1e-400", "-1e-400", "0." + std::string(400, '0') + "1",
      "1" + std::string(300, '0') + ".5"};
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    const std::string text = R"({"value":)" + number + "}";
    expect_same_verdict<std::uint8_t>(text);
    expect_same_verdict<std::uint32_t>(text);
    expect_same_verdict<std::uint64_t>(text);
    expect_same_verdict<std::int8_t>(text);
    expect_same_verdict<std::int32_t>(text);
    expect_same_verdict<std::int64_t>(text);
    expect_same_verdict<nlohmann::json>(text);
    // A member the record does not read is still part of the document.
    expect_same_verdict<std::string>(R"({"value":"v","unread":)" + number + "}");
  }
}

TEST(JsonRecordReader, IntegerTooLargeForADoubleIsRefusedNotReadAsZero) {
  const std::string text = R"({"value":)" + ("1" + std::string(400, '0')) + "}";
  const auto raw = decode_record<Holder<nlohmann::json>>(text);
  ASSERT_FALSE(raw) << "read as " << raw->value.dump();
  EXPECT_EQ(raw.error(), "number out of range at line 1 column 410");
  const auto parsed = parse_json_value(text);
  ASSERT_FALSE(parsed) << "read as " << parsed->dump();
  EXPECT_EQ(parsed.error(), "number out of range at line 1 column 410");
}

TEST(JsonRecordReader, ParsedValueKeepsTheSignOfAnIntegerZero) {
  EXPECT_TRUE(parse_json_value("0")->is_number_unsigned());
  EXPECT_TRUE(parse_json_value("7")->is_number_unsigned());
  EXPECT_TRUE(parse_json_value("-0")->is_number_integer());
  EXPECT_TRUE(parse_json_value("-7")->is_number_integer());
  const auto refused = decode_record<Holder<std::uint32_t>>(*parse_json_value(R"({"value":-0})"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid value: integer `-0`, expected u32");
  const auto taken = decode_record<Holder<std::int32_t>>(*parse_json_value(R"({"value":-0})"));
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(taken->value, 0);
}

TEST(JsonRecordReader, EnumerationsTakeANameOrASingleKeyObjectWithNull) {
  expect_errors<Holder<Shade>>({
      {R"({"value":"deep_blue"})", "", ""},
      {R"({"value":{"deep_blue":null}})", "", ""},
      {R"({"value":"Deep_Blue"})", "unknown variant `Deep_Blue`, expected `pale` or `deep_blue` at line 1 column 20",
       "unknown variant `Deep_Blue`, expected `pale` or `deep_blue`"},
      {R"({"value":{"nope":null}})", "unknown variant `nope`, expected `pale` or `deep_blue` at line 1 column 16",
       "unknown variant `nope`, expected `pale` or `deep_blue`"},
      {R"({"value":{"pale":1}})", "invalid type: integer `1`, expected unit at line 1 column 18",
       "invalid type: integer `1`, expected unit"},
      {R"({"value":{}})", "invalid value: map, expected map with a single key at line 1 column 10",
       "invalid value: map, expected map with a single key"},
      {R"({"value":{"pale":null,"deep_blue":null}})",
       "invalid value: map, expected map with a single key at line 1 column 10",
       "invalid value: map, expected map with a single key"},
      {R"({"value":3})", "invalid type: integer `3`, expected enum Shade at line 1 column 10",
       "invalid type: integer `3`, expected enum Shade"},
      {R"({"value":null})", "invalid type: null, expected enum Shade at line 1 column 13",
       "invalid type: null, expected enum Shade"},
  });
  const auto named = decode_record<Holder<Shade>>(R"({"value":{"deep_blue":null}})");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->value, Shade::deep_blue);
}

TEST(JsonRecordReader, NestedRecordsListsAndRawValuesFollowTheSameRules) {
  const std::string input =
      R"({"title":"t","parts":[{"id":"a"},["b","L"],["c"]],"spare":{"id":"s","label":null},"shade":"pale",)"
      R"("extra":{"z":1,"a":[true,null,"x"]}})";
  const auto result = decode_both<Assembly>(input);
  for (const auto* path : {&result.text, &result.value}) {
    ASSERT_TRUE(*path) << path->error();
    const Assembly& assembly = **path;
    ASSERT_EQ(assembly.parts.size(), 3U);
    EXPECT_EQ(assembly.parts[0].id, "a");
    EXPECT_EQ(assembly.parts[0].label, std::nullopt);
    EXPECT_EQ(assembly.parts[1].label, "L");
    EXPECT_EQ(assembly.parts[2].id, "c");
    ASSERT_TRUE(assembly.spare);
    EXPECT_EQ(assembly.spare->id, "s");
    EXPECT_EQ(assembly.extra, nlohmann::json::parse(R"({"a":[true,null,"x"],"z":1})"));
  }

  expect_errors<Assembly>({
      {R"({"title":"t","parts":[null],"spare":null,"shade":"pale"})",
       "invalid type: null, expected struct Part at line 1 column 26", "invalid type: null, expected struct Part"},
      {R"({"title":"t","parts":[[]],"spare":null,"shade":"pale"})",
       "invalid length 0, expected struct Part with 2 elements at line 1 column 24",
       "invalid length 0, expected struct Part with 2 elements"},
      {R"({"title":"t","parts":[{"label":"x"}],"spare":null,"shade":"pale"})",
       "missing field `id` at line 1 column 35", "missing field `id`"},
      {R"({"title":"t","parts":[["a","b","c"]],"spare":null,"shade":"pale"})",
       "trailing characters at line 1 column 32", "invalid length 3, expected fewer elements in array"},
  });
}

TEST(JsonRecordReader, OptionalFieldsNeedTheirKeyOnlyInTheArrayForm) {
  // Without "spare" the object form leaves it absent; the array form still needs a slot.
  const auto object = decode_record<Assembly>(R"({"title":"t","parts":[],"shade":"pale"})");
  ASSERT_TRUE(object) << object.error();
  EXPECT_FALSE(object->spare);
  EXPECT_TRUE(object->extra.is_null());

  const auto short_array = decode_record<Assembly>(R"(["t",[]])");
  ASSERT_FALSE(short_array);
  EXPECT_EQ(short_array.error(), "invalid length 2, expected struct Assembly with 5 elements at line 1 column 8");
}

TEST(JsonListReader, ReadsAnArrayOfRecordsAndFailsWhole) {
  const auto both = [](const std::string& text) {
    return std::pair{decode_list<Sample>(text), decode_list<Sample>(nlohmann::json::parse(text))};
  };
  for (const auto& [from_text, from_value] : {both("[]")}) {
    ASSERT_TRUE(from_text);
    ASSERT_TRUE(from_value);
    EXPECT_TRUE(from_text->empty());
    EXPECT_TRUE(from_value->empty());
  }

  const auto [two, two_value] = both(R"([{"name":"n","count":1},["m",null,2]])");
  ASSERT_TRUE(two) << two.error();
  ASSERT_TRUE(two_value) << two_value.error();
  EXPECT_EQ(*two, (std::vector<Sample>{{"n", std::nullopt, 1, {}, true}, {"m", std::nullopt, 2, {}, true}}));
  EXPECT_EQ(*two_value, *two);

  const auto [not_array, not_array_value] = both(R"({"name":"n","count":1})");
  ASSERT_FALSE(not_array);
  EXPECT_EQ(not_array.error(), "invalid type: map, expected a sequence at line 1 column 1");
  ASSERT_FALSE(not_array_value);
  EXPECT_EQ(not_array_value.error(), "invalid type: map, expected a sequence");

  const auto [one_bad, one_bad_value] = both(R"([{"name":"n","count":1},{"name":"m"}])");
  ASSERT_FALSE(one_bad);
  EXPECT_EQ(one_bad.error(), "missing field `count` at line 1 column 36");
  ASSERT_FALSE(one_bad_value);
  EXPECT_EQ(one_bad_value.error(), "missing field `count`");
}

TEST(JsonRecordReader, SyntaxErrorsComeFromTheStrictParser) {
  for (const std::string text : {R"({"name":"n","count":1} x)", R"({"name":"n","count":1}{})", R"({"name":"n",)"}) {
    SCOPED_TRACE(text);
    const auto result = decode_record<Sample>(text);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(" at line 1 column "), std::string::npos);
  }
  const auto newline = decode_record<Sample>("{\"name\":\"n\",\"count\":1}\n\n");
  EXPECT_TRUE(newline);
}

}  // namespace
}  // namespace brenvoly::json
