#include "control/pointer_placement.h"

#include <algorithm>
#include <cmath>

namespace brenvoly {
namespace {

constexpr double absolute_span = 65535;

bool is_unit_fraction(double value) { return std::isfinite(value) && value >= 0.0 && value <= 1.0; }

// The last pixel's offset from the first; a monitor without pixels has none.
double last_pixel(std::uint32_t size) { return size == 0 ? 0.0 : static_cast<double>(size - 1); }

std::int32_t absolute_axis(double fraction, std::uint32_t monitor_size, std::int32_t monitor_edge,
                           std::int32_t screen_edge, std::int32_t screen_size) {
  const double position = (fraction * last_pixel(monitor_size) + monitor_edge) - screen_edge;
  const double scaled = std::round(position * absolute_span / static_cast<double>(screen_size - 1));
  return static_cast<std::int32_t>(std::clamp(scaled, 0.0, absolute_span));
}

}  // namespace

expected<PointerMotion, AppError> place_pointer(const PointerMove& move, const MonitorInfo& monitor,
                                                const VirtualScreen& screen) {
  if (!is_unit_fraction(move.x) || !is_unit_fraction(move.y)) {
    return unexpected(AppError::invalid_connection_request("invalid pointer coordinates"));
  }
  if (screen.width < 2 || screen.height < 2) {
    return unexpected(AppError::invalid_connection_request("invalid virtual desktop geometry"));
  }
  return PointerMotion{.x = absolute_axis(move.x, monitor.width, monitor.x, screen.x, screen.width),
                       .y = absolute_axis(move.y, monitor.height, monitor.y, screen.y, screen.height)};
}

}  // namespace brenvoly
