#pragma once
// The managed state of input injection: what this host has pressed and not yet released,
// so that it can all be let go when a session ends or the program exits, and the pacing of
// pointer moves.
//
// Nothing a controller sends may keep the host's input: each event is bounded where it is
// injected, a release drops every event that came before it instead of waiting for them, and
// a key whose controller stopped sending is let go on its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "api/app_error.h"
#include "control/control_event.h"
#include "control/input_sink.h"
#include "control/pressed_input_tracker.h"
#include "lib/expected.h"

namespace brenvoly {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// At most one pointer move is injected per this interval; a sooner one is held back.
inline constexpr std::chrono::milliseconds pointer_move_interval{8};
// A held key whose press the controller has not sent again for this long is released: its
// controller is gone or frozen. The controller repeats the press of a key it holds well
// within this.
inline constexpr std::chrono::seconds quiet_key_limit{2};
// The most one wheel event turns each axis: three notches of 120. The controller sends one.
inline constexpr std::int32_t max_wheel_amount = 360;

// For whom an event came, and the release generation when it came: read as its call is
// dispatched, before any check, so that a release after it drops the event however long it
// waited.
struct InputArrival {
  std::string_view session_id;
  std::uint64_t release_generation = 0;
};

class InputState {
 public:
  // On the monotonic clock; a held move and the release of a quiet key happen on their own
  // once their time has come.
  InputState();
  // On the caller's clock, which only the caller moves: a held move goes out before the next
  // button, wheel or key, and nothing happens on a timer; `run_input_timers` does what is due.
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
  PressedKeys pressed_keys;                         // virtual-key codes
  std::unordered_set<std::string> pressed_buttons;  // "left", "right", "middle"
  // When the last pointer move was injected; one second in the past at creation, so the
  // first move is never held back.
  std::chrono::steady_clock::time_point last_pointer_move;
  // The newest move that came too soon: injected once the interval is over, or before the
  // next button, wheel or key, so that a gesture never ends short.
  std::optional<PointerMove> held_pointer_move;
  // The session whose events left what is held (keys, buttons, the held move); empty when
  // nothing is.
  std::string held_for;

  // Counts the releases, of everything or of one session's input; an event that came before a
  // release that covers it is dropped.
  std::atomic<std::uint64_t> release_generation{0};
  // The count at the latest release of everything.
  std::atomic<std::uint64_t> released_all_at{0};
  // Guarded by mutex. The count at each session's latest release since the latest release of
  // everything, which forgets them: that drops only the session's own events.
  std::map<std::string, std::uint64_t, std::less<>> session_released_at;
  // Releases waiting for the lock; events let them have it first.
  std::atomic<int> releases_waiting{0};

 private:
  friend expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event,
                                                      const InputArrival& arrival);
  friend void release_all_input(InputState& state);
  friend void release_input_held_for(InputState& state, std::string_view session_id);
  friend void run_input_timers(InputState& state);

  // Takes the lock ahead of any event that is waiting for it.
  std::unique_lock<std::mutex> lock_for_release();

  // With the lock held.
  bool holds_input() const;
  bool released_since(const InputArrival& arrival) const;
  expected<void, AppError> inject_pointer_move(const PointerMove& move);
  void hold_pointer_move(const PointerMove& move);
  void flush_held_pointer_move();
  void release_pressed_inputs();
  void run_due_timers();
  std::optional<std::chrono::steady_clock::time_point> next_timer() const;
  // Starts the timer thread on first use and wakes it to look at the timers again.
  void timers_changed();
  void run_timer_thread(std::stop_token stop);

  MonotonicClock clock_;
  bool owns_timers_;
  InputSink* sink_;
  std::condition_variable_any timers_changed_;
  // When the timer thread wakes next; none while it waits for a timer to be set.
  std::optional<std::chrono::steady_clock::time_point> timer_thread_wakes_at_;
  // Started with the first timer; stopped first when the state goes.
  std::jthread timer_thread_;
};

// Injects one event under the lock and keeps the held sets. An event that came before a release
// of everything or of its session is dropped with success; what another session left held is
// released first.
// Failures are kind invalid_connection_request ("selected monitor unavailable", "invalid
// pointer coordinates", "invalid virtual desktop geometry", "unsupported mouse button",
// "unsupported key", "input injection failed") or the monitor list's own.
expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event,
                                             const InputArrival& arrival);

// Releases every held key, then every held mouse button, and drops the held move; both sets
// end empty and every event that came before is dropped. Never waits behind more than the one
// event being injected. Never fails.
void release_all_input(InputState& state);

// As release_all_input, but for one session: every event of that session that came before is
// dropped, and what is held is released only when that session's events left it. Once it may no
// longer inject, nothing it pressed stays down, even by an event on its way. What another session
// left, and the events still on their way for it, are kept.
void release_input_held_for(InputState& state, std::string_view session_id);

// Injects the held move once its interval is over and releases the keys pressed last
// `quiet_key_limit` ago or longer, by the state's clock.
void run_input_timers(InputState& state);

}  // namespace brenvoly
