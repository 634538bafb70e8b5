#pragma once
// The desktop's monitors as the X server's RandR extension lists them (its active
// monitors, the primary flag with them); the monitor's name atom is its key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/screen_source.h"
#include "lib/expected.h"
#include "platform/x11/x11_display.h"

namespace brenvoly {

expected<std::vector<ScreenMonitor>, std::string> read_x11_monitors(const X11Display& display);

// The rectangle of the monitor with this key now; none when it is gone.
expected<std::optional<MonitorGeometry>, std::string> read_x11_monitor_geometry(const X11Display& display,
                                                                               std::uint64_t key);

// The scale factor the X resources give to every monitor (Xft.dpi / 96); 1.0 without one.
float scale_factor_from_resources(std::string_view resources);

}  // namespace brenvoly
