#include "lib/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

struct FoldCase {
  std::string name;
  std::string text;
  std::string lower;
};

class AsciiFold : public ::testing::TestWithParam<FoldCase> {};

TEST_P(AsciiFold, LowersOnlyAsciiLetters) {
  const FoldCase& row = GetParam();
  EXPECT_EQ(ascii_lowercase(row.text), row.lower);
  EXPECT_TRUE(ascii_iequals(row.text, row.lower));
}

INSTANTIATE_TEST_SUITE_P(
    FoldRule, AsciiFold,
    ::testing::Values(FoldCase{"Empty", "", ""},
                      FoldCase{"HeaderName", "Content-TYPE", "content-type"},
                      FoldCase{"LetterEdges", "@AZ[`az{", "@az[`az{"},
                      FoldCase{"NonAsciiStays", "\u00c9\u0130X", "\u00c9\u0130x"},
                      FoldCase{"HighBytesStay", "\xc0\xde", "\xc0\xde"}),
    [](const auto& info) { return info.param.name; });

struct CompareCase {
  std::string name;
  std::string a;
  std::string b;
  bool equal;
};

class AsciiCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(AsciiCompare, IgnoresOnlyAsciiCase) {
  EXPECT_EQ(ascii_iequals(GetParam().a, GetParam().b), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    CompareRule, AsciiCompare,
    ::testing::Values(CompareCase{"SameLettersOtherCase", "LOCATION", "location", true},
                      CompareCase{"PrefixIsNotEqual", "content-type", "content-typ", false},
                      CompareCase{"NonAsciiCaseCounts", "\u00e9", "\u00c9", false},
                      CompareCase{"NeighbouringPunctuationIsNotALetter", "[", "{", false}),
    [](const auto& info) { return info.param.name; });

struct TrimCase {
  std::string name;
  std::string text;
  std::string trimmed;
};

class SpaceAndTabTrim : public ::testing::TestWithParam<TrimCase> {};

TEST_P(SpaceAndTabTrim, RemovesOnlySpacesAndTabsAtTheEnds) {
  EXPECT_EQ(trim_spaces_and_tabs(GetParam().text), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    TrimRule, SpaceAndTabTrim,
    ::testing::Values(TrimCase{"Empty", "", ""},
                      TrimCase{"OnlyBlanks", " \t \t", ""},
                      TrimCase{"InnerBlanksStay", "\t text/html ; x \t", "text/html ; x"},
                      TrimCase{"OtherWhiteSpaceStays", "\r\n a \u00a0", "\r\n a \u00a0"},
                      TrimCase{"SingleCharacter", " a ", "a"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
