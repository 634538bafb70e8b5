#pragma once
// One remote input event from the controller, as the host's front end hands it over.

#include <cstdint>
#include <string>
#include <tuple>
#include <variant>

#include "json/record.h"

namespace brenvoly {

// Coordinates are fractions of the monitor: 0.0 its first pixel, 1.0 its last.
struct PointerMove {
  double x = 0;
  double y = 0;
  std::string monitor_id;
  friend bool operator==(const PointerMove&, const PointerMove&) = default;
};

struct MouseButton {
  std::string button;  // "left", "right", "middle"
  bool down = false;
  friend bool operator==(const MouseButton&, const MouseButton&) = default;
};

// 120 per wheel notch; positive delta_y turns away from the user, positive delta_x to the right.
struct Wheel {
  std::int32_t delta_x = 0;
  std::int32_t delta_y = 0;
  friend bool operator==(const Wheel&, const Wheel&) = default;
};

struct Key {
  std::string code;  // the physical key's name, e.g. "KeyA", "ShiftLeft"
  bool down = false;
  friend bool operator==(const Key&, const Key&) = default;
};

struct ReleaseAll {
  friend bool operator==(const ReleaseAll&, const ReleaseAll&) = default;
};

// In the order of the kind names: "pointer_move", "mouse_button", "wheel", "key", "release_all".
using ControlEvent = std::variant<PointerMove, MouseButton, Wheel, Key, ReleaseAll>;

}  // namespace brenvoly

// The variants' bodies; the reader names each "struct variant ControlEvent::<Name>".
namespace brenvoly::json {

template <>
struct record_descriptor<PointerMove> {
  static constexpr std::string_view name = "variant ControlEvent::PointerMove";
  static constexpr std::tuple fields{field("x", &PointerMove::x), field("y", &PointerMove::y),
                                     field("monitor_id", &PointerMove::monitor_id)};
};

template <>
struct record_descriptor<MouseButton> {
  static constexpr std::string_view name = "variant ControlEvent::MouseButton";
  static constexpr std::tuple fields{field("button", &MouseButton::button), field("down", &MouseButton::down)};
};

template <>
struct record_descriptor<Wheel> {
  static constexpr std::string_view name = "variant ControlEvent::Wheel";
  static constexpr std::tuple fields{field("delta_x", &Wheel::delta_x), field("delta_y", &Wheel::delta_y)};
};

template <>
struct record_descriptor<Key> {
  static constexpr std::string_view name = "variant ControlEvent::Key";
  static constexpr std::tuple fields{field("code", &Key::code), field("down", &Key::down)};
};

}  // namespace brenvoly::json
