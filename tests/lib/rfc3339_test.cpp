#include "lib/rfc3339.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

struct MomentCase {
  std::string name;
  system_clock::time_point moment;
  std::string expected;
};

class Rfc3339Utc : public ::testing::TestWithParam<MomentCase> {};

TEST_P(Rfc3339Utc, ShowsTheSubSecondPartWithTheFewestExactDigits) {
  EXPECT_EQ(format_rfc3339_utc(GetParam().moment), GetParam().expected);
}

const system_clock::time_point epoch{};
const system_clock::time_point leap_day_end = sys_days{year{2024} / February / 29} + 23h + 59min + 59s;

INSTANTIATE_TEST_SUITE_P(
    FractionRule, Rfc3339Utc,
    ::testing::Values(
        MomentCase{"WholeSecondHasNoFraction", epoch, "1970-01-01T00:00:00+00:00"},
        MomentCase{"Milliseconds", epoch + 250ms, "1970-01-01T00:00:00.250+00:00"},
        MomentCase{"TenthOfASecond", epoch + 100ms, "1970-01-01T00:00:00.100+00:00"},
        MomentCase{"MillisecondsAndOneMicrosecond", epoch + 250ms + 1us, "1970-01-01T00:00:00.250001+00:00"},
        MomentCase{"OneMicrosecond", epoch + 1us, "1970-01-01T00:00:00.000001+00:00"},
        MomentCase{"OneNanosecond", epoch + 1ns, "1970-01-01T00:00:00.000000001+00:00"},
        MomentCase{"LastNanosecondOfALeapDay", leap_day_end + 999'999'999ns, "2024-02-29T23:59:59.999999999+00:00"},
        MomentCase{"NextDay", leap_day_end + 1s, "2024-03-01T00:00:00+00:00"},
        MomentCase{"BeforeTheEpoch", epoch - 500ms, "1969-12-31T23:59:59.500+00:00"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
