#include "platform/x11/x11_monitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <charconv>
#include <memory>

namespace brenvoly {
namespace {

constexpr float standard_dpi = 96.0f;

struct MonitorsFree {
  void operator()(XRRMonitorInfo* monitors) const { XRRFreeMonitors(monitors); }
};

struct MonitorList {
  std::unique_ptr<XRRMonitorInfo, MonitorsFree> monitors;
  int count = 0;
};

expected<MonitorList, std::string> query_monitors(const X11Display& display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XRRQueryExtension(display.get(), &event_base, &error_base) ||
      !XRRQueryVersion(display.get(), &major, &minor) || major * 100 + minor < 105) {
    return unexpected(std::string("the X server has no RandR 1.5 monitors"));
  }
  X11ErrorTrap trap(display);
  MonitorList list;
  list.monitors.reset(XRRGetMonitors(display.get(), display.root(), True, &list.count));
  if (auto synced = trap.sync(); !synced) return unexpected(synced.error());
  if (!list.monitors) list.count = 0;
  return list;
}

MonitorGeometry geometry_of(const XRRMonitorInfo& monitor) {
  return {monitor.x, monitor.y, static_cast<std::uint32_t>(monitor.width), static_cast<std::uint32_t>(monitor.height)};
}

std::optional<std::string> atom_name(const X11Display& display, Atom atom) {
  X11ErrorTrap trap(display);
  char* name = XGetAtomName(display.get(), atom);
  if (!trap.sync() || name == nullptr) return std::nullopt;
  std::string text(name);
  XFree(name);
  return text;
}

float resource_scale_factor(const X11Display& display) {
  const char* resources = XResourceManagerString(display.get());
  return resources == nullptr ? 1.0f : scale_factor_from_resources(resources);
}

}  // namespace

expected<std::vector<ScreenMonitor>, std::string> read_x11_monitors(const X11Display& display) {
  auto list = query_monitors(display);
  if (!list) return unexpected(list.error());
  const float scale = resource_scale_factor(display);
  std::vector<ScreenMonitor> monitors;
  monitors.reserve(static_cast<std::size_t>(list->count));
  for (int i = 0; i < list->count; ++i) {
    const XRRMonitorInfo& monitor = list->monitors.get()[i];
    monitors.push_back(ScreenMonitor{monitor.name, atom_name(display, monitor.name), geometry_of(monitor),
                                     monitor.primary != 0, scale});
  }
  return monitors;
}

expected<std::optional<MonitorGeometry>, std::string> read_x11_monitor_geometry(const X11Display& display,
                                                                               std::uint64_t key) {
  auto list = query_monitors(display);
  if (!list) return unexpected(list.error());
  for (int i = 0; i < list->count; ++i) {
    const XRRMonitorInfo& monitor = list->monitors.get()[i];
    if (monitor.name == key) return std::optional(geometry_of(monitor));
  }
  return std::optional<MonitorGeometry>();
}

float scale_factor_from_resources(std::string_view resources) {
  constexpr std::string_view key = "Xft.dpi:";
  while (!resources.empty()) {
    const auto end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    float dpi = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), dpi);
    if (error == std::errc() && dpi > 0) return dpi / standard_dpi;
  }
  return 1.0f;
}

}  // namespace brenvoly
