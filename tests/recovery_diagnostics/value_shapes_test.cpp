#include "recovery_diagnostics/value_shapes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "recovery_diagnostics/recovery_diagnostic.h"

namespace brenvoly {
namespace {

using nlohmann::json;

// ---- secret_shape ----

struct SecretCase {
  std::string name;
  std::optional<std::string> value;
  std::string expected;
  friend void PrintTo(const SecretCase& c, std::ostream* out) { *out << c.name; }
};

class SecretShape : public ::testing::TestWithParam<SecretCase> {};

TEST_P(SecretShape, DescribesTheValueWithoutIt) {
  const auto& value = GetParam().value;
  EXPECT_EQ(secret_shape(value ? std::optional<std::string_view>(*value) : std::nullopt).dump(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, SecretShape,
                         ::testing::Values(SecretCase{"NoValueHasNoLength", std::nullopt, R"({"state":"missing"})"},
                                           SecretCase{"EmptyText", "", R"({"length":0,"state":"empty"})"},
                                           SecretCase{"DeviceId", "0f1e2d3c-4b5a-4968-8776-655443322110",
                                                      R"({"length":36,"state":"present"})"},
                                           SecretCase{"BlankIsPresent", "  ", R"({"length":2,"state":"present"})"},
                                           SecretCase{"LengthCountsUtf8Bytes", "\u00e9\U0001F511",
                                                      R"({"length":6,"state":"present"})"}),
                         [](const auto& info) { return info.param.name; });

// ---- field_shape ----

const json shapes_body = json::parse(R"({
  "null": null, "false": false, "true": true, "int": -3, "float": 1.5, "empty": "",
  "text": "caf\u00e9", "list": [1, [2], {}], "record": {"a": 1, "b": 2, "c": 3}, "none": []
})");

struct FieldCase {
  std::string name;
  std::string field;
  FieldShape expected;
  std::string expected_json;
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }
};

class FieldShapeOfBody : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldShapeOfBody, NamesTheTypeAndSizeOnly) {
  const FieldShape shape = field_shape(&shapes_body, GetParam().field);
  EXPECT_EQ(shape, GetParam().expected);
  EXPECT_EQ(to_json(shape).dump(), GetParam().expected_json);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FieldShapeOfBody,
    ::testing::Values(
        FieldCase{"Absent", "absent", {"missing", std::nullopt}, R"({"state":"missing"})"},
        FieldCase{"Null", "null", {"null", std::nullopt}, R"({"state":"null"})"},
        FieldCase{"False", "false", {"bool_false", std::nullopt}, R"({"state":"bool_false"})"},
        FieldCase{"True", "true", {"bool_true", std::nullopt}, R"({"state":"bool_true"})"},
        FieldCase{"Integer", "int", {"number", std::nullopt}, R"({"state":"number"})"},
        FieldCase{"Fraction", "float", {"number", std::nullopt}, R"({"state":"number"})"},
        FieldCase{"EmptyString", "empty", {"empty_string", 0}, R"({"length":0,"state":"empty_string"})"},
        FieldCase{"StringLengthInBytes", "text", {"present_string", 5}, R"({"length":5,"state":"present_string"})"},
        FieldCase{"ArrayCountsElements", "list", {"array", 3}, R"({"length":3,"state":"array"})"},
        FieldCase{"EmptyArray", "none", {"array", 0}, R"({"length":0,"state":"array"})"},
        FieldCase{"ObjectCountsEntries", "record", {"object", 3}, R"({"length":3,"state":"object"})"}),
    [](const auto& info) { return info.param.name; });

TEST(FieldShapeOfBody, EveryFieldIsMissingWhenTheBodyIsNoObject) {
  const json array = json::parse(R"([{"recovered": true}])");
  const json text = "recovered";
  for (const json* body : {static_cast<const json*>(nullptr), &array, &text}) {
    EXPECT_EQ(field_shape(body, "recovered"), (FieldShape{"missing", std::nullopt}));
  }
}

// ---- summarize_http_response ----

struct ContentTypeCase {
  std::string name;
  std::optional<std::string> header;
  std::string expected;
  friend void PrintTo(const ContentTypeCase& c, std::ostream* out) { *out << c.name; }
};

class SummaryContentType : public ::testing::TestWithParam<ContentTypeCase> {};

TEST_P(SummaryContentType, IsTheMediaTypeAloneLowerCased) {
  const auto& header = GetParam().header;
  const auto summary = summarize_http_response(
      "recovery/nonce", 200, header ? std::optional<std::string_view>(*header) : std::nullopt, 0, nullptr, {});
  EXPECT_EQ(summary.content_type, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Headers, SummaryContentType,
                         ::testing::Values(ContentTypeCase{"ParameterCutAndLowerCased",
                                                           "Application/JSON; charset=UTF-8", "application/json"},
                                           ContentTypeCase{"BlanksAndTabsTrimmed", " \ttext/plain \t", "text/plain"},
                                           ContentTypeCase{"BlanksBeforeTheParameterTrimmed", "text/html ;q=1",
                                                           "text/html"},
                                           ContentTypeCase{"OnlyAParameter", ";charset=utf-8", ""},
                                           ContentTypeCase{"EmptyValueStaysEmpty", "", ""},
                                           ContentTypeCase{"AbsentHeader", std::nullopt, "missing"},
                                           ContentTypeCase{"ControlCharacter", "application/json\r", "missing"},
                                           ContentTypeCase{"DeleteCharacter", "application/json\x7f", "missing"},
                                           ContentTypeCase{"NonAsciiByte", "application/j\u00e9son", "missing"}),
                         [](const auto& info) { return info.param.name; });

TEST(SummarizeHttpResponse, DescribesTheBodyWithoutAnyOfItsValues) {
  const std::string text = R"({"recovery_nonce":"n-secret-1","expires_at":"2030-01-01T00:00:00Z","Zeta":1,"extra":[]})";
  const json body = json::parse(text);
  const std::vector<std::string> expected{"recovery_nonce", "expires_at", "recovery_nonce", "absent"};

  const auto summary = summarize_http_response("recovery/nonce", 201, "application/json", text.size(), &body, expected);

  EXPECT_EQ(to_json(summary).dump(),
            R"({"body_bytes":)" + std::to_string(text.size()) +
                R"(,"content_type":"application/json","endpoint":"recovery/nonce","expected_fields":)"
                R"({"absent":{"state":"missing"},"expires_at":{"length":20,"state":"present_string"},)"
                R"("recovery_nonce":{"length":10,"state":"present_string"}},"status":201,)"
                R"("top_level_fields":["Zeta","expires_at","extra","recovery_nonce"]})");
}

TEST(SummarizeHttpResponse, BodyThatIsNoObjectHasNoFields) {
  const std::vector<std::string> expected{"recovery_nonce", "expires_at"};
  const json array = json::array({json{{"recovery_nonce", "n"}}});
  for (const json* body : {static_cast<const json*>(nullptr), &array}) {
    const auto summary = summarize_http_response("recovery/nonce", 200, std::nullopt, 0, body, expected);

    EXPECT_EQ(to_json(summary)["expected_fields"],
              (json{{"expires_at", {{"state", "missing"}}}, {"recovery_nonce", {{"state", "missing"}}}}));
    EXPECT_EQ(to_json(summary)["top_level_fields"], json::array());
    EXPECT_EQ(to_json(summary)["body_bytes"], 0);
  }
}

TEST(RecordHttpResponse, RecordsTheSummaryUnderTheResponseStage) {
  RecoveryDiagnostic diagnostic("id", "start");
  const json body = json{{"recovered", true}};
  const std::vector<std::string> expected{"recovered"};
  const auto summary = summarize_http_response("devices/recover", 200, "application/json", 17, &body, expected);

  record_http_response(diagnostic, "recovery_response", summary);

  ASSERT_EQ(diagnostic.events().size(), 1u);
  EXPECT_EQ(diagnostic.events()[0]["stage"], "recovery_response");
  EXPECT_EQ(diagnostic.events()[0]["reason"], "http_response");
  EXPECT_EQ(diagnostic.events()[0]["details"], to_json(summary));
}

}  // namespace
}  // namespace brenvoly
