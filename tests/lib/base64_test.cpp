#include "lib/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvoly {
namespace {

std::string encoded(std::string_view text) {
  std::string out = "prefix:";
  append_base64(out, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  return out;
}

TEST(Base64Test, EncodesTheStandardVectorsAfterWhatTheTextHeld) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"}};
  for (const auto& [input, output] : cases) {
    EXPECT_EQ(encoded(input), "prefix:" + output) << input;
    EXPECT_EQ(base64_length(input.size()), output.size()) << input;
  }
}

TEST(Base64Test, EveryByteValueRoundsTheAlphabet) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string out = encoded(all).substr(7);
  EXPECT_EQ(out.substr(0, 8), "AAECAwQF");
  EXPECT_EQ(out.substr(out.size() - 8), "/P3+/w==");
}

}  // namespace
}  // namespace brenvoly
