#include "lib/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

struct TrimCase {
  std::string name;
  std::string text;
  std::string trimmed;
};

class WhiteSpaceTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(WhiteSpaceTrim, RemovesOnlyWhiteSpaceAtTheEnds) {
  const TrimCase& row = GetParam();
  EXPECT_EQ(trim_white_space(row.text), row.trimmed);
  EXPECT_EQ(is_blank_text(row.text), row.trimmed.empty());
}

INSTANTIATE_TEST_SUITE_P(
    WhiteSpaceRule, WhiteSpaceTrim,
    ::testing::Values(TrimCase{"Empty", "", ""},
                      TrimCase{"AsciiAndUnicodeSpacesOnly",
                               " \t\n\v\f\r\u0085\u00a0\u1680\u2003\u2028\u2029\u202f\u205f\u3000", ""},
                      TrimCase{"InnerSpacesStay", "\u3000a \u00a0b\u2028", "a \u00a0b"},
                      TrimCase{"ZeroWidthSpaceIsNotWhiteSpace", "\u200b", "\u200b"},
                      TrimCase{"ByteOrderMarkIsNotWhiteSpace", " \ufeffx ", "\ufeffx"},
                      TrimCase{"InvalidByteIsKept", " \xff ", "\xff"},
                      TrimCase{"TruncatedSequenceBeforeSpaceIsKept", "a\xe3\x80 ", "a\xe3\x80"},
                      TrimCase{"FourByteCharacterKeptWhole", "\u2000\U0001F600\u2000", "\U0001F600"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
