#include "desktop/monitor_list.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "desktop/fake_screen_source.h"

namespace brenvoly {
namespace {

AppError code(const char* text) { return AppError::remote_api(text); }

TEST(MonitorListTest, ListsMonitorsInTheFacilitysOrderWithIdsBuiltFromNameAndPosition) {
  FakeScreenSource screen({fake_monitor(7, "A:B", {-1920, 0, 1920, 1080}), fake_monitor(3, "DP-1", {0, -5, 2560, 1440}, true)});
  const auto listed = list_monitors(screen);
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_EQ(*listed, (std::vector<MonitorInfo>{{"A_B:-1920:0", "A:B", -1920, 0, 1920, 1080, false, 1.0f},
                                               {"DP-1:0:-5", "DP-1", 0, -5, 2560, 1440, true, 1.0f}}));
}

TEST(MonitorListTest, WritesTheRecordsWithTheScaleFactorAsItsShortest32BitDecimal) {
  std::vector<MonitorInfo> monitors{{"X:1:2", "X", 1, 2, 3, 4, true, 1.1f}, {"Y:0:0", "Y\x01", 0, 0, 5, 6, false, 1.0f}};
  EXPECT_EQ(monitors_to_json(monitors),
            R"([{"id":"X:1:2","name":"X","x":1,"y":2,"width":3,"height":4,"primary":true,"scaleFactor":1.1},)"
            R"({"id":"Y:0:0","name":"Y\u0001","x":0,"y":0,"width":5,"height":6,"primary":false,"scaleFactor":1.0}])");
}

struct FailureCase {
  const char* test_name;
  std::vector<ScreenMonitor> monitors;
  bool enumeration_fails;
  const char* list_error;
};

class MonitorListFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MonitorListFailure, FailsTheWholeList) {
  FakeScreenSource screen(GetParam().monitors);
  screen.fail_enumeration(GetParam().enumeration_fails);
  const auto listed = list_monitors(screen);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), code(GetParam().list_error));
}

const ScreenMonitor good = fake_monitor(1, "OK", {0, 0, 10, 10});
const ScreenMonitor unnamed{2, std::nullopt, MonitorGeometry{10, 0, 10, 10}};
const ScreenMonitor unplaced{3, "LOST", std::nullopt};

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorListFailure,
    ::testing::Values(FailureCase{"EnumerationFails", {good}, true, "monitor_enumeration_failed"},
                      FailureCase{"NoMonitors", {}, false, "no_monitors_available"},
                      FailureCase{"NameUnreadable", {good, unnamed}, false, "monitor_name_unavailable"},
                      FailureCase{"GeometryUnreadable", {good, unplaced}, false, "monitor_geometry_unavailable"}),
    [](const auto& info) { return info.param.test_name; });

TEST(SelectMonitorTest, SkipsMonitorsWithoutAnIdAndTakesTheFirstMatch) {
  ScreenMonitor twin = fake_monitor(9, "OK", {0, 0, 99, 99});
  FakeScreenSource screen({unnamed, unplaced, good, twin});
  const auto selected = select_monitor(screen, "OK:0:0");
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->key, good.key);
}

TEST(SelectMonitorTest, ComparesIdsExactly) {
  FakeScreenSource screen({good});
  for (const char* id : {"ok:0:0", "OK:0:0 ", "OK:0", ""}) {
    const auto selected = select_monitor(screen, id);
    ASSERT_FALSE(selected) << id;
    EXPECT_EQ(selected.error(), code("selected_monitor_unavailable")) << id;
  }
  screen.fail_enumeration(true);
  EXPECT_EQ(select_monitor(screen, "OK:0:0").error(), code("monitor_enumeration_failed"));
}

}  // namespace
}  // namespace brenvoly
