#include "desktop/monitor_list.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brenvoly {
namespace {

// Listed under this name when the facility gives none after the id was built.
constexpr std::string_view unnamed_monitor = "Display";

AppError capture_error(std::string code) { return AppError::remote_api(std::move(code)); }

// Keys in insertion order, and floating-point numbers held as 32-bit values, so the scale
// factor is written as the shortest decimal that reads back as the same value ("1.1", not
// "1.100000023841858").
using JsonWithFloats =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

}  // namespace

expected<std::string, AppError> build_monitor_id(const ScreenMonitor& monitor) {
  if (!monitor.name) return unexpected(capture_error("monitor_name_unavailable"));
  if (!monitor.geometry) return unexpected(capture_error("monitor_geometry_unavailable"));
  std::string id = *monitor.name;
  std::ranges::replace(id, ':', '_');
  return id + ":" + std::to_string(monitor.geometry->x) + ":" + std::to_string(monitor.geometry->y);
}

expected<std::vector<MonitorInfo>, AppError> list_monitors(ScreenSource& screen) {
  return list_monitors(screen.monitors());
}

expected<std::vector<MonitorInfo>, AppError> list_monitors(expected<std::vector<ScreenMonitor>, std::string> monitors) {
  if (!monitors) return unexpected(capture_error("monitor_enumeration_failed"));
  std::vector<MonitorInfo> listed;
  listed.reserve(monitors->size());
  for (ScreenMonitor& monitor : *monitors) {
    auto id = build_monitor_id(monitor);
    if (!id) return unexpected(std::move(id).error());
    const MonitorGeometry& geometry = *monitor.geometry;
    listed.push_back(MonitorInfo{std::move(*id), std::move(monitor.name).value_or(std::string(unnamed_monitor)),
                                 geometry.x, geometry.y, geometry.width, geometry.height, monitor.primary,
                                 monitor.scale_factor});
  }
  if (listed.empty()) return unexpected(capture_error("no_monitors_available"));
  return listed;
}

expected<ScreenMonitor, AppError> select_monitor(ScreenSource& screen, std::string_view id) {
  auto monitors = screen.monitors();
  if (!monitors) return unexpected(capture_error("monitor_enumeration_failed"));
  for (ScreenMonitor& monitor : *monitors) {
    const auto monitor_id = build_monitor_id(monitor);
    if (monitor_id && *monitor_id == id) return std::move(monitor);
  }
  return unexpected(capture_error("selected_monitor_unavailable"));
}

std::string monitors_to_json(const std::vector<MonitorInfo>& monitors) {
  JsonWithFloats out = JsonWithFloats::array();
  for (const MonitorInfo& monitor : monitors) {
    JsonWithFloats& record = out.emplace_back();
    record["id"] = monitor.id;
    record["name"] = monitor.name;
    record["x"] = monitor.x;
    record["y"] = monitor.y;
    record["width"] = monitor.width;
    record["height"] = monitor.height;
    record["primary"] = monitor.primary;
    record["scaleFactor"] = monitor.scale_factor;
  }
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace brenvoly
