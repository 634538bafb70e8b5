#pragma once
// Where injected input goes: one record per call, in the platform-neutral form the host's
// checks produce. The platform injector is the last link; the pressed-input tracker and the
// recording sink implement the same interface.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "api/app_error.h"
#include "desktop/monitor_list.h"
#include "lib/expected.h"

namespace brenvoly {

enum class PointerButton : std::uint8_t { left, right, middle };
enum class WheelAxis : std::uint8_t { vertical, horizontal };

// Absolute position: 0..65535 spans the virtual screen from its first to its last pixel.
struct PointerMotion {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const PointerMotion&, const PointerMotion&) = default;
};

struct ButtonChange {
  PointerButton button = PointerButton::left;
  bool down = false;
  friend bool operator==(const ButtonChange&, const ButtonChange&) = default;
};

// 120 per notch; positive turns away from the user (vertical) or to the right (horizontal).
struct WheelTurn {
  WheelAxis axis = WheelAxis::vertical;
  std::int32_t amount = 0;
  friend bool operator==(const WheelTurn&, const WheelTurn&) = default;
};

struct KeyChange {
  std::uint16_t virtual_key = 0;
  bool down = false;
  friend bool operator==(const KeyChange&, const KeyChange&) = default;
};

using InputRecord = std::variant<PointerMotion, ButtonChange, WheelTurn, KeyChange>;

// The rectangle that spans every monitor, in desktop pixels.
struct VirtualScreen {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const VirtualScreen&, const VirtualScreen&) = default;
};

// The platform's reason when a record was not injected.
using InjectResult = expected<void, std::string>;

class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual InjectResult inject(const InputRecord& record) = 0;
  // Read afresh on every call.
  virtual VirtualScreen virtual_screen() = 0;
  // The monitors as the monitor list gives them, enumerated afresh.
  virtual expected<std::vector<MonitorInfo>, AppError> monitors() = 0;
};

}  // namespace brenvoly
