#include "platform/x11/held_input.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace brenvoly {

void set_auto_repeat(Display* x, std::uint8_t keycode, bool on) {
  XKeyboardControl control{};
  control.key = keycode;
  control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
  XChangeKeyboardControl(x, KBKey | KBAutoRepeatMode, &control);
}

void HeldInput::apply(const GuardianMessage& message) {
  const bool down = message.down != 0;
  if (message.input == GuardedInput::key) {
    keys_.set(message.code, down);
    auto_repeated_.set(message.code, down && message.auto_repeat_was_on != 0);
  } else {
    buttons_.set(message.code, down);
  }
}

HeldInput::Messages HeldInput::messages(bool down) const {
  Messages told;
  const auto state = static_cast<std::uint8_t>(down);
  for (std::size_t code = 0; code < keys_.size(); ++code) {
    if (!keys_[code]) continue;
    const auto auto_repeat = static_cast<std::uint8_t>(down && auto_repeated_[code]);
    told.room[told.count++] = {GuardedInput::key, static_cast<std::uint8_t>(code), state, auto_repeat};
  }
  for (std::size_t code = 0; code < buttons_.size(); ++code) {
    if (buttons_[code]) told.room[told.count++] = {GuardedInput::button, static_cast<std::uint8_t>(code), state, 0};
  }
  return told;
}

// Up first, then the repeat back, so that the server never repeats a key on its own meanwhile.
void HeldInput::release(Display* x) const {
  for (std::size_t code = 0; code < keys_.size(); ++code) {
    if (!keys_[code]) continue;
    XTestFakeKeyEvent(x, static_cast<unsigned int>(code), False, CurrentTime);
    if (auto_repeated_[code]) set_auto_repeat(x, static_cast<std::uint8_t>(code), true);
  }
  for (std::size_t code = 0; code < buttons_.size(); ++code) {
    if (buttons_[code]) XTestFakeButtonEvent(x, static_cast<unsigned int>(code), False, CurrentTime);
  }
}

}  // namespace brenvoly
