#include "lib/uuid.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace brenvoly {
namespace {

struct UuidCase {
  std::string name;
  UuidBytes bytes;
  std::string expected;
  friend void PrintTo(const UuidCase& c, std::ostream* out) { *out << c.name; }
};

class FormatUuidV4 : public ::testing::TestWithParam<UuidCase> {};

TEST_P(FormatUuidV4, SetsVersionAndVariantBitsAndWritesLowerCaseGroups) {
  EXPECT_EQ(format_uuid_v4(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bits, FormatUuidV4,
                         ::testing::Values(UuidCase{"AllZero", UuidBytes{}, "00000000-0000-4000-8000-000000000000"},
                                           UuidCase{"AllOnes",
                                                    UuidBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                                    "ffffffff-ffff-4fff-bfff-ffffffffffff"},
                                           UuidCase{"Counting",
                                                    UuidBytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                                              0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF},
                                                    "00112233-4455-4677-8899-aabbccddeeff"}),
                         [](const auto& info) { return info.param.name; });

TEST(RandomUuidV4, DrawsFreshValues) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    auto uuid = random_uuid_v4();
    ASSERT_TRUE(uuid) << uuid.error();
    EXPECT_EQ(uuid->size(), 36u);
    seen.insert(*uuid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace brenvoly
