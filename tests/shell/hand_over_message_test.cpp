#include "platform/qt/hand_over_message.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

TEST(HandOverMessage, CarriesArgumentsAndFolderUnchanged) {
  const HandOver launch{{"/usr/bin/brenvoly-remote", "--host-background", "ünïcode arg", "a\nb", ""},
                        "/home/user/folder with blanks"};
  const std::string message = encode_hand_over(launch);
  ASSERT_EQ(message.back(), '\n');
  EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line, whatever the arguments hold";
  const auto decoded = decode_hand_over(std::string_view(message).substr(0, message.size() - 1));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(*decoded, launch);
}

class MalformedHandOver : public ::testing::TestWithParam<std::string> {};

TEST_P(MalformedHandOver, IsRefusedWithAReason) {
  const auto decoded = decode_hand_over(GetParam());
  ASSERT_FALSE(decoded);
  EXPECT_FALSE(decoded.error().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedHandOver,
                         ::testing::Values("", "not json", "[\"--host-background\"]", "{\"cwd\": \"/\"}",
                                           "{\"arguments\": \"--host-background\", \"cwd\": \"/\"}",
                                           "{\"arguments\": [\"a\", 1], \"cwd\": \"/\"}",
                                           "{\"arguments\": [], \"cwd\": null}", "{\"arguments\": []}",
                                           "{\"arguments\": [], \"cwd\": \"/\"} trailing"));

}  // namespace
}  // namespace brenvoly
