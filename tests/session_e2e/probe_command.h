#pragma once
// The commands the screen probe reads, one a line on its standard input.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "lib/expected.h"

namespace brenvoly {

struct DrawCode {
  std::uint16_t code;
};
struct ShowScene {
  std::uint16_t number;
};
struct RaiseWindow {};
struct RepaintPattern {};
struct ReadHeld {};
struct WatchRelease {};
struct Quit {};

using ProbeCommand = std::variant<DrawCode, ShowScene, RaiseWindow, RepaintPattern, ReadHeld, WatchRelease, Quit>;

// One line without its line feed; spaces (and a carriage return) around it do not count.
// The error says what was wrong, for the caller to pass on.
expected<ProbeCommand, std::string> parse_probe_command(std::string_view line);

}  // namespace brenvoly
