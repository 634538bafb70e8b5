#pragma once
// The managed state of input injection: what this host has pressed and not yet released,
// so that it can all be let go when a session ends or the program exits, and the pacing of
// pointer moves.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

#include "api/app_error.h"
#include "control/control_event.h"
#include "control/input_sink.h"
#include "lib/expected.h"

namespace brenvoly {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// At most one pointer move is injected per this interval; a sooner one is held back.
inline constexpr std::chrono::milliseconds pointer_move_interval{8};

class InputState {
 public:
  // On the monotonic clock; a held move also goes out on its own once its time has come.
  InputState();
  // On the caller's clock, which only the caller moves: a held move goes out before the next
  // button, wheel or key, never on a timer.
  explicit InputState(MonotonicClock clock);
  // Releases whatever is still held.
  ~InputState();
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // The platform injector at the end of the chain; set once when the application is built,
  // and it must outlive this state. Until then every injection fails.
  void attach(InputSink& sink);

  std::mutex mutex;
  // Guarded by mutex.
  std::unordered_set<std::uint16_t> pressed_keys;   // virtual-key codes
  std::unordered_set<std::string> pressed_buttons;  // "left", "right", "middle"
  // When the last pointer move was injected; one second in the past at creation, so the
  // first move is never held back.
  std::chrono::steady_clock::time_point last_pointer_move;
  // The newest move that came too soon: injected once the interval is over, or before the
  // next button, wheel or key, so that a gesture never ends short.
  std::optional<PointerMove> held_pointer_move;

 private:
  friend expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event);
  friend void release_all_input(InputState& state);

  // With the lock held.
  expected<void, AppError> inject_pointer_move(const PointerMove& move);
  void hold_pointer_move(const PointerMove& move);
  void flush_held_pointer_move();
  void release_pressed_inputs();
  void run_flusher(std::stop_token stop);

  MonotonicClock clock_;
  bool flush_on_timer_;
  InputSink* sink_;
  std::condition_variable_any held_move_changed_;
  // Started with the first held move; stopped first when the state goes.
  std::jthread flusher_;
};

// Injects one event under the lock and keeps the held sets. Failures are kind
// invalid_connection_request ("selected monitor unavailable", "invalid pointer coordinates",
// "invalid virtual desktop geometry", "unsupported mouse button", "unsupported key", "input
// injection failed") or the monitor list's own.
expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event);

// Releases every held key, then every held mouse button; both sets end empty. Never fails.
void release_all_input(InputState& state);

}  // namespace brenvoly
