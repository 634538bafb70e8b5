#pragma once
// The managed state of input injection: what this host has pressed and not yet released,
// so that it can all be let go when a session ends or the program exits.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

namespace brenvoly {

struct InputState {
  std::mutex mutex;
  // Guarded by mutex.
  std::unordered_set<std::uint16_t> pressed_keys;   // virtual-key codes
  std::unordered_set<std::string> pressed_buttons;  // "left", "right", "middle"
  // One second in the past at creation, so the first pointer move is never held back.
  std::chrono::steady_clock::time_point last_pointer_move = std::chrono::steady_clock::now() - std::chrono::seconds(1);
};

// Releases every held key and mouse button; both sets end empty. Never fails.
void release_all_input(InputState& state);

}  // namespace brenvoly
