#pragma once
// What the injector tells its guardian: one message per key or button that goes down or up
// through XTest, four bytes written at once, so that the guardian can let go of whatever is
// still down when the injecting process ends however it ended. Shared by both sides; plain
// C++ only, since the guardian links nothing but Xlib.

#include <cstdint>

namespace brenvoly {

enum class GuardedInput : std::uint8_t { key = 'k', button = 'b' };

struct GuardianMessage {
  GuardedInput input = GuardedInput::key;
  std::uint8_t code = 0;  // X keycode or button number
  std::uint8_t down = 0;  // 1: pressed, 0: released
  // Keys only: the key auto-repeated before the injector turned that off while it holds it.
  std::uint8_t auto_repeat_was_on = 0;

  bool valid() const { return (input == GuardedInput::key || input == GuardedInput::button) && down <= 1; }
};
static_assert(sizeof(GuardianMessage) == 4);

// The guardian program's file name; the app looks for it beside its own executable.
inline constexpr const char* input_guardian_program_name = "brenvoly-input-guardian";

}  // namespace brenvoly
