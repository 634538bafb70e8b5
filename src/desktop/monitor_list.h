#pragma once
// The host's monitors as the front end names them: "<name>:<x>:<y>" ids (":" in the name
// becomes "_"), the MonitorInfo records, and finding a monitor again by its id. Every call
// enumerates afresh; nothing is kept between calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/app_error.h"
#include "desktop/screen_source.h"
#include "lib/expected.h"

namespace brenvoly {

struct MonitorInfo {
  std::string id;
  std::string name;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool primary = false;
  float scale_factor = 1.0f;

  friend bool operator==(const MonitorInfo&, const MonitorInfo&) = default;
};

// Fails with "monitor_name_unavailable" or "monitor_geometry_unavailable" (kind remote_api).
expected<std::string, AppError> build_monitor_id(const ScreenMonitor& monitor);

// In the facility's order. Fails with "monitor_enumeration_failed", the id's errors, or
// "no_monitors_available".
expected<std::vector<MonitorInfo>, AppError> list_monitors(ScreenSource& screen);
// The same for monitors a platform reader already enumerated (or failed to).
expected<std::vector<MonitorInfo>, AppError> list_monitors(expected<std::vector<ScreenMonitor>, std::string> monitors);

// The first monitor with this id (monitors whose id cannot be built are skipped). Fails
// with "monitor_enumeration_failed" or "selected_monitor_unavailable".
expected<ScreenMonitor, AppError> select_monitor(ScreenSource& screen, std::string_view id);

// A compact JSON array of {id, name, x, y, width, height, primary, scaleFactor}.
std::string monitors_to_json(const std::vector<MonitorInfo>& monitors);

}  // namespace brenvoly
