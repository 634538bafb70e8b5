#pragma once
// The screen-capture facility as the capture and monitor code sees it: the monitors of the
// desktop, and capturers that read one monitor's pixels. The X11 implementation lives in
// src/platform/x11; FakeScreenSource beside this file serves the tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

struct MonitorGeometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const MonitorGeometry&, const MonitorGeometry&) = default;
};

// One monitor as the facility reports it; what it could not read is empty.
struct ScreenMonitor {
  // The facility's own handle, stable while the monitor exists, to find it again.
  std::uint64_t key = 0;
  std::optional<std::string> name;
  std::optional<MonitorGeometry> geometry;
  bool primary = false;  // false when unknown
  float scale_factor = 1.0f;  // 1.0 when unknown
};

// Byte order of one 32-bit pixel in memory; X is unused.
enum class PixelLayout { bgrx, xrgb, rgbx, xbgr };

// Pixels the capturer owns, valid until its next capture.
struct ScreenImage {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;  // bytes from one row to the next
  PixelLayout layout = PixelLayout::bgrx;
  // The capturer knows nothing was drawn since the image it answered last.
  bool unchanged = false;
};

enum class CaptureFailure {
  temporary,  // this capture failed; the next may succeed
  permanent,  // the capturer is unusable (its connection is gone); open a new one
};

// Captures for one thread at a time.
class ScreenCapturer {
 public:
  virtual ~ScreenCapturer() = default;
  // The monitor with this key, at its current position and size.
  virtual expected<ScreenImage, CaptureFailure> capture(std::uint64_t monitor_key) = 0;
};

// Callable from any thread.
class ScreenSource {
 public:
  virtual ~ScreenSource() = default;
  // Every monitor, in the facility's order; fails when they cannot be enumerated.
  virtual expected<std::vector<ScreenMonitor>, std::string> monitors() = 0;
  virtual expected<std::unique_ptr<ScreenCapturer>, std::string> open_capturer() = 0;
};

}  // namespace brenvoly
