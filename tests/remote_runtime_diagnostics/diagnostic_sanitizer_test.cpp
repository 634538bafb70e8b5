#include "remote_runtime_diagnostics/diagnostic_sanitizer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/nested_json.h"

namespace brenvoly {
namespace {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// ---- text rule ----

struct TextCase {
  std::string name;
  std::string input;
  std::string expected;
};

class DiagnosticText : public ::testing::TestWithParam<TextCase> {};

TEST_P(DiagnosticText, IsCleaned) { EXPECT_EQ(sanitize_diagnostic_text(GetParam().input), GetParam().expected); }

std::string with_line_feeds(std::size_t printable, std::size_t every) {
  std::string out;
  for (std::size_t i = 0; i < printable; ++i) {
    out += 'x';
    if ((i + 1) % every == 0) out += '\n';
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DiagnosticText,
    ::testing::Values(TextCase{"Empty", "", ""}, TextCase{"PrintableKept", "window_created ok", "window_created ok"},
                      TextCase{"ThreeHundredPrintableCutTo256", repeat("a", 300), repeat("a", 256)},
                      // 240 printable characters and 60 line feeds: 300 characters in, all 240 kept.
                      TextCase{"LineFeedsDoNotCountTowardsTheLimit", with_line_feeds(240, 4), repeat("x", 240)},
                      TextCase{"ControlsAfterTheLimitDoNotMatter", repeat("\n", 10) + repeat("a", 256) + "b",
                               repeat("a", 256)},
                      TextCase{"AsciiControlsAndDelete",
                               std::string("a\0b\tc\rd\ne\x1f"
                                           "f\x7fg",
                                           14),
                               "abcdefg"},
                      TextCase{"C1ControlsAreDropped", "a\u0080b\u009fc", "abc"},
                      TextCase{"FirstCharactersAfterC1StayKept", "\u00a0\u00ff", "\u00a0\u00ff"},
                      TextCase{"TwoByteCharactersCountOnce", repeat("\u00e9", 300), repeat("\u00e9", 256)},
                      TextCase{"ThreeByteCharactersCountOnce", repeat("\u20ac", 257), repeat("\u20ac", 256)},
                      TextCase{"FourByteCharactersCountOnce", repeat("\U0001F600", 300), repeat("\U0001F600", 256)},
                      TextCase{"StrayByteBecomesReplacement",
                               "a\xff"
                               "b",
                               "a\uFFFD"
                               "b"},
                      TextCase{"BrokenSequenceKeepsTheNextCharacter", "\xc3(", "\uFFFD("},
                      TextCase{"CutOffSequenceAtTheEnd", "ok\xe2\x82", "ok\uFFFD\uFFFD"},
                      TextCase{"OverlongEncodingIsRefused", "\xc0\xaf", "\uFFFD\uFFFD"},
                      TextCase{"EncodedSurrogateIsRefused", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
                      TextCase{"ReplacementsCountTowardsTheLimit", repeat("\xff", 300), repeat("\uFFFD", 256)}),
    [](const auto& info) { return info.param.name; });

// ---- key filter ----

struct EntryCase {
  std::string key;
  std::optional<std::string> kept_key;
};

class DiagnosticEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DiagnosticEntry, IsKeptOrDropped) {
  const auto entry = filter_diagnostic_entry(GetParam().key, nlohmann::json{{"inner\n", "v\t1"}, {"token", 1}});
  if (!GetParam().kept_key) {
    EXPECT_FALSE(entry) << GetParam().key;
    return;
  }
  ASSERT_TRUE(entry) << GetParam().key;
  EXPECT_EQ(entry->first, *GetParam().kept_key);
  EXPECT_EQ(entry->second.dump(), R"({"inner":"v1"})") << "the value goes through the value rule";
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DiagnosticEntry,
    ::testing::Values(EntryCase{"device_id", "device_id"}, EntryCase{"Stage", "Stage"},
                      EntryCase{"tab\there", "tabhere"}, EntryCase{"", ""}, EntryCase{"accessToken", std::nullopt},
                      EntryCase{"TICKET_ID", std::nullopt}, EntryCase{"clientSecret", std::nullopt},
                      EntryCase{"Password", std::nullopt}, EntryCase{"Authorization", std::nullopt},
                      EntryCase{"passcodeHint", std::nullopt}, EntryCase{"certFingerprint", std::nullopt},
                      EntryCase{"sdpMid", std::nullopt}, EntryCase{"deviceCredential", std::nullopt},
                      EntryCase{"recovery_NONCE", std::nullopt},
                      // An access code in each of its spellings.
                      EntryCase{"accessCode", std::nullopt}, EntryCase{"access_code", std::nullopt},
                      EntryCase{"ACCESS-CODE", std::nullopt}, EntryCase{"remoteAccessCodeHint", std::nullopt},
                      EntryCase{"access", "access"}, EntryCase{"code", "code"},
                      // A control character inside a word does not hide it.
                      EntryCase{"to\nken", std::nullopt}, EntryCase{"candidate\t_type", std::nullopt},
                      EntryCase{"ice_candidate", std::nullopt}, EntryCase{"candidates", std::nullopt},
                      EntryCase{"candidate_type_extra", std::nullopt}, EntryCase{"Candidate_Type", "Candidate_Type"},
                      EntryCase{"relay_candidate_seen", "relay_candidate_seen"},
                      EntryCase{"LOCAL_CANDIDATE_TYPES", "LOCAL_CANDIDATE_TYPES"},
                      EntryCase{"remote_candidate_types", "remote_candidate_types"}));

// ---- value rule ----

struct ValueCase {
  std::string name;
  std::string input;
  std::string expected;
};

class DiagnosticValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(DiagnosticValue, IsCleaned) {
  EXPECT_EQ(sanitize_diagnostic_value(nlohmann::json::parse(GetParam().input)).dump(), GetParam().expected);
}

std::string number_array(int first, int last) {
  std::string out = "[";
  for (int i = first; i <= last; ++i) out += std::to_string(i) + (i < last ? "," : "");
  return out + "]";
}

std::string nested_array_text(std::size_t levels, std::string_view innermost) {
  return repeat("[", levels) + std::string(innermost) + repeat("]", levels);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, DiagnosticValue,
    ::testing::Values(
        ValueCase{"BareText", R"("a\nb")", R"("ab")"}, ValueCase{"Integer", "-42", "-42"},
        ValueCase{"Fraction", "1.5", "1.5"}, ValueCase{"Boolean", "true", "true"}, ValueCase{"Null", "null", "null"},
        ValueCase{"ArrayOf40KeepsTheFirst32", number_array(1, 40), number_array(1, 32)},
        ValueCase{"ArrayOfExactly32IsWhole", number_array(1, 32), number_array(1, 32)},
        ValueCase{"ArrayInsideObjectInsideArrayIsCut", "[{\"items\":" + number_array(1, 40) + "}]",
                  "[{\"items\":" + number_array(1, 32) + "}]"},
        ValueCase{"TextsInsideArraysAreCleaned", R"(["a\tb",["c\u0000"]])", R"(["ab",["c"]])"},
        ValueCase{"SecretsAndSdpDropped",
                  R"({"accessToken":"t","Authorization":"Bearer x","sdpMid":"0","device_id":7})", R"({"device_id":7})"},
        ValueCase{"AllowedCandidateKeysKeepTheirCase",
                  R"({"ice_candidate":"c","Candidate_Type":"relay","relay_candidate_seen":true})",
                  R"({"Candidate_Type":"relay","relay_candidate_seen":true})"},
        ValueCase{"SensitiveKeysDroppedAtAnyDepth",
                  R"({"a":{"b":[{"refresh_token":"r","ok":1,"c":{"nonce":"n","credentialId":"x","d":2}}]}})",
                  R"({"a":{"b":[{"c":{"d":2},"ok":1}]}})"},
        ValueCase{"AccessCodesDroppedAtAnyDepth",
                  R"({"accessCode":"ABCD-EFGH","request":{"access_code":"ABCDEFGH","status":"pending"}})",
                  R"({"request":{"status":"pending"}})"},
        ValueCase{"KeysWrittenInByteOrder", R"({"b":1,"a":2,"Z":3,"\u00e9":4})",
                  "{\"Z\":3,\"a\":2,\"b\":1,\"\u00e9\":4}"},
        // "a\nb" sorts before "ab", so the entry received as "ab" is the one that stays.
        ValueCase{"DuplicateCleanedKeyKeepsTheLaterRawKey", R"({"a\nb":1,"ab":2})", R"({"ab":2})"},
        ValueCase{"DuplicateCleanedKeyLaterRawKeyMayBeTheDirtyOne", R"({"ab":1,"ab\u0001":2})", R"({"ab":2})"},
        ValueCase{"LongKeyIsCut", "{\"" + repeat("k", 300) + "\":1}", "{\"" + repeat("k", 256) + "\":1}"},
        ValueCase{"EmptyContainersStay", R"({"a":[],"b":{}})", R"({"a":[],"b":{}})"},
        ValueCase{"NestingUpToTheBoundIsKept", nested_array_text(max_diagnostic_depth, "1"),
                  nested_array_text(max_diagnostic_depth, "1")},
        ValueCase{"NestingBeyondTheBoundBecomesNull", nested_array_text(max_diagnostic_depth + 1, "1"),
                  nested_array_text(max_diagnostic_depth, "null")},
        ValueCase{"DeepObjectsBeyondTheBoundBecomeNull",
                  repeat("{\"k\":", max_diagnostic_depth + 1) + "{}" + repeat("}", max_diagnostic_depth + 1),
                  repeat("{\"k\":", max_diagnostic_depth) + "null" + repeat("}", max_diagnostic_depth)}),
    [](const auto& info) { return info.param.name; });

// The nesting of the cleaned value, counted without recursion.
std::size_t nesting_depth(const nlohmann::json& value) {
  std::size_t depth = 0;
  const nlohmann::json* current = &value;
  while (current->is_array() && !current->empty()) {
    ++depth;
    current = &current->front();
  }
  return depth + (current->is_array() ? 1 : 0);
}

TEST(DiagnosticValueDepth, HugeNestingBuiltInMemoryIsCleanedWithoutExhaustingTheStack) {
  const nlohmann::json cleaned = sanitize_diagnostic_value(nested_arrays(100'001));
  EXPECT_EQ(nesting_depth(cleaned), max_diagnostic_depth);
  EXPECT_EQ(cleaned.dump(), nested_array_text(max_diagnostic_depth - 1, "[null]"));
}

TEST(DiagnosticValueDepth, HugeNestingParsedFromTextIsCleaned) {
  const nlohmann::json cleaned =
      sanitize_diagnostic_value(nlohmann::json::parse(nested_array_text(100'000, R"({"token":1})")));
  EXPECT_EQ(cleaned.dump(), nested_array_text(max_diagnostic_depth - 1, "[null]"));
}

}  // namespace
}  // namespace brenvoly
