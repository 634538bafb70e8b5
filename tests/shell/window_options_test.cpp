#include "platform/qt/window_options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace brenvoly {
namespace {

using nlohmann::json;

TEST(WindowOptions, ReadsWhatTheWindowManagerAsksFor) {
  const auto options = read_window_options(json{{"label", "host-request-overlay"},
                                                {"title", "Brenvoly Remote Request"},
                                                {"width", 660},
                                                {"height", 58.5},
                                                {"decorations", false},
                                                {"resizable", false},
                                                {"maximizable", false},
                                                {"minimizable", false},
                                                {"alwaysOnTop", true},
                                                {"skipTaskbar", true},
                                                {"visible", false},
                                                {"focus", true},
                                                {"center", nullptr}});
  ASSERT_TRUE(options) << options.error();
  EXPECT_EQ(options->label, "host-request-overlay");
  EXPECT_EQ(options->title, "Brenvoly Remote Request");
  EXPECT_EQ(options->width, 660);
  EXPECT_EQ(options->height, 58.5);
  EXPECT_FALSE(options->decorations);
  EXPECT_FALSE(options->resizable);
  EXPECT_FALSE(options->maximizable);
  EXPECT_FALSE(options->minimizable);
  EXPECT_TRUE(options->always_on_top);
  EXPECT_TRUE(options->skip_taskbar);
  EXPECT_FALSE(options->visible);
  EXPECT_TRUE(options->focus);
  EXPECT_FALSE(options->center) << "null keeps the default";
}

struct RefusedCase {
  std::string name;
  json options;
  std::string expected_reason;
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedWindowOptions : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWindowOptions, NameTheOffendingOption) {
  const auto options = read_window_options(GetParam().options);
  ASSERT_FALSE(options);
  EXPECT_NE(options.error().find(GetParam().expected_reason), std::string::npos) << options.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedWindowOptions,
    ::testing::Values(RefusedCase{"NotAnObject", json::array({"main"}), "must be an object"},
                      RefusedCase{"NoLabel", json{{"title", "x"}}, "need a `label`"},
                      RefusedCase{"EmptyLabel", json{{"label", ""}}, "`label`"},
                      RefusedCase{"LabelThatCouldBreakAScript", json{{"label", "a\"+alert(1)+\""}}, "`label`"},
                      RefusedCase{"LabelWithBlank", json{{"label", "host overlay"}}, "`label`"},
                      RefusedCase{"TitleNotText", json{{"label", "a"}, {"title", 5}}, "`title`"},
                      RefusedCase{"WidthAsText", json{{"label", "a"}, {"width", "660"}}, "`width`"},
                      RefusedCase{"ZeroHeight", json{{"label", "a"}, {"height", 0}}, "`height`"},
                      RefusedCase{"HugeWidth", json{{"label", "a"}, {"width", 1e9}}, "`width`"},
                      RefusedCase{"FlagAsNumber", json{{"label", "a"}, {"alwaysOnTop", 1}}, "`alwaysOnTop`"},
                      RefusedCase{"LimitsAreNotThePagesToSet", json{{"label", "a"}, {"minWidth", 10}}, "`minWidth`"},
                      RefusedCase{"UnknownOption", json{{"label", "a"}, {"transparent", true}}, "`transparent`"}),
    [](const auto& info) { return info.param.name; });

TEST(WindowPixels, CoordinatesMayBeNegativeButExtentsMustBePositiveAndBounded) {
  EXPECT_EQ(read_coordinate(json(-1280)).value(), -1280);
  EXPECT_EQ(read_coordinate(json(630.5)).value(), 630.5);
  EXPECT_FALSE(read_coordinate(json("14")));
  EXPECT_FALSE(read_coordinate(json(nullptr)));
  EXPECT_FALSE(read_coordinate(json(2e6)));
  EXPECT_EQ(read_extent(json(1848)).value(), 1848);
  EXPECT_FALSE(read_extent(json(0)));
  EXPECT_FALSE(read_extent(json(-34)));
  EXPECT_FALSE(read_extent(json(100001)));
}

}  // namespace
}  // namespace brenvoly
