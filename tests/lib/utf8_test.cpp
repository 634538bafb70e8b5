#include "lib/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

struct ReplaceCase {
  std::string name;
  std::string text;
  std::string replaced;
};

class InvalidUtf8Replacement : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(InvalidUtf8Replacement, ReplacesEachUndecodableByte) {
  EXPECT_EQ(replace_invalid_utf8(GetParam().text), GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(
    ReplacementRule, InvalidUtf8Replacement,
    ::testing::Values(ReplaceCase{"ValidTextUnchanged", "a\u00e9\U0001F600", "a\u00e9\U0001F600"},
                      ReplaceCase{"LoneByte", "a\xff" "b", "a\uFFFD" "b"},
                      ReplaceCase{"TruncatedSequenceKeepsTheNextCharacter", "\xe2\x82" "x", "\uFFFD\uFFFD" "x"},
                      ReplaceCase{"EncodedSurrogate", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},
                      ReplaceCase{"OverlongSlash", "\xc0\xaf", "\uFFFD\uFFFD"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
