#include "connection/connection_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

struct TextCase {
  std::string name;
  std::string text;
  std::string expected;
  friend void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }
};

std::string name_of(const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class Passcode : public ::testing::TestWithParam<TextCase> {};

TEST_P(Passcode, DropsWhiteSpaceAndHyphenMinusAndUpperCasesTheRest) {
  EXPECT_EQ(normalize_passcode(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Passcode,
    ::testing::Values(TextCase{"TwoGroupsWithHyphen", "abcd-2345", "ABCD2345"},
                      TextCase{"BlanksAround", " \tabcd 2345\n", "ABCD2345"},
                      TextCase{"UnicodeWhiteSpace", "\u00a0ab\u2007cd\u3000ef\u2028gh\u0085", "ABCDEFGH"},
                      TextCase{"SharpSGrowsIntoTwoCapitals", "stra\u00dfe", "STRASSE"},
                      TextCase{"AccentedLetter", "\u00e9t\u00e9", "\u00c9T\u00c9"},
                      TextCase{"OtherDashesStay", "ab\u2014cd\u2010ef\u2013", "AB\u2014CD\u2010EF\u2013"},
                      TextCase{"DottedIIsNotTurkish", "i", "I"},
                      TextCase{"OnlyBlanks", " \u3000 ", ""},
                      TextCase{"BrokenUtf8Kept", "a\xff", "A\uFFFD"}),
    name_of);

class AccessCode : public ::testing::TestWithParam<TextCase> {};

TEST_P(AccessCode, KeepsAsciiLettersAndDigitsInUpperCase) {
  EXPECT_EQ(normalize_access_code(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, AccessCode,
                         ::testing::Values(TextCase{"LowerCaseWithDash", "abcd-2345", "ABCD2345"},
                                           TextCase{"BlanksEverywhere", " abcd 2345 ", "ABCD2345"},
                                           TextCase{"AccentedLetterDropped", "abc\u00e9-2345", "ABC2345"}),
                         name_of);

class PartnerId : public ::testing::TestWithParam<TextCase> {};

// An empty expectation means the ID is refused.
TEST_P(PartnerId, IsNineAsciiDigitsNotAllZero) {
  const auto id = normalize_partner_id(GetParam().text);
  if (GetParam().expected.empty()) {
    ASSERT_FALSE(id.has_value());
    EXPECT_EQ(id.error(), AppError::invalid_connection_request("Enter a valid 9-digit Brenvoly partner ID."));
  } else {
    EXPECT_EQ(id.value(), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, PartnerId,
                         ::testing::Values(TextCase{"Grouped", "123 456 789", "123456789"},
                                           TextCase{"Dashed", "123-456-789", "123456789"},
                                           TextCase{"LabelledAndLeadingZeros", "ID: 012345678", "012345678"},
                                           TextCase{"NineZeros", "000-000-000", ""},
                                           TextCase{"TenDigits", "1234567890", ""},
                                           TextCase{"FullWidthDigits", "\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19", ""},
                                           TextCase{"ArabicIndicDigits", "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669", ""}),
                         name_of);

}  // namespace
}  // namespace brenvoly
