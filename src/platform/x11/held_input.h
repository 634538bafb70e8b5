#pragma once
// What one process holds down through XTest: keys, each with whether it auto-repeated before
// it was pressed, and buttons. Both sides of the input guardian keep one and follow it with
// the same messages: the injector, to tell a new guardian everything at once and to let go
// of what a lost connection left down; the guardian, to let go once the injector is gone.
// Fixed size, so that the injection path keeps it without allocating. Plain C++ and Xlib
// only, since the guardian links nothing else.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/x11/input_guardian_message.h"

struct _XDisplay;  // Xlib's Display

namespace brenvoly {

// Turns one key's auto-repeat on or off; a setting of the whole server, not of the connection.
void set_auto_repeat(_XDisplay* x, std::uint8_t keycode, bool on);

class HeldInput {
 public:
  // One message per key and per button held, at most.
  struct Messages {
    std::array<GuardianMessage, 2 * 256> room;
    std::size_t count = 0;
    std::span<const GuardianMessage> all() const { return {room.data(), count}; }
  };

  void apply(const GuardianMessage& message);

  bool holds_key(std::uint8_t keycode) const { return keys_[keycode]; }
  // Whether a held key auto-repeated before it was pressed.
  bool key_auto_repeated(std::uint8_t keycode) const { return auto_repeated_[keycode]; }
  std::size_t key_count() const { return keys_.count(); }
  std::size_t button_count() const { return buttons_.count(); }
  bool empty() const { return keys_.none() && buttons_.none(); }

  // The messages that tell everything held here as pressed (`down`), or as released.
  Messages messages(bool down) const;

  // Keys up, then each one's auto-repeat back if it was on, then buttons up. Not synced.
  void release(_XDisplay* x) const;

 private:
  std::bitset<256> keys_;
  std::bitset<256> auto_repeated_;
  std::bitset<256> buttons_;
};

}  // namespace brenvoly
