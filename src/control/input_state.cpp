#include "control/input_state.h"

#include <algorithm>

#include "control/key_table.h"
#include "control/pointer_buttons.h"
#include "control/pointer_placement.h"

namespace brenvoly {
namespace {

// Stands in until the application attaches its injector.
class DetachedInputSink final : public InputSink {
 public:
  InjectResult inject(const InputRecord&) override { return unexpected(std::string("no input sink attached")); }
  VirtualScreen virtual_screen() override { return {}; }
  expected<std::vector<MonitorInfo>, AppError> monitors() override {
    return unexpected(AppError::remote_api("monitor_enumeration_failed"));
  }
};

DetachedInputSink detached_sink;

AppError injection_failed() { return AppError::invalid_connection_request("input injection failed"); }

std::int32_t bounded_wheel_amount(std::int32_t amount) {
  return std::clamp(amount, -max_wheel_amount, max_wheel_amount);
}

// Releases running at once may reach this in any order; the latest count stays.
void raise_to(std::atomic<std::uint64_t>& value, std::uint64_t floor) {
  auto seen = value.load();
  while (seen < floor && !value.compare_exchange_weak(seen, floor)) {
  }
}

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace

InputState::InputState() : InputState(std::chrono::steady_clock::now) { owns_timers_ = true; }

InputState::InputState(MonotonicClock clock)
    : last_pointer_move(clock() - std::chrono::seconds(1)),
      clock_(std::move(clock)),
      owns_timers_(false),
      sink_(&detached_sink) {}

InputState::~InputState() {
  if (timer_thread_.joinable()) {
    timer_thread_.request_stop();
    timer_thread_.join();
  }
  release_all_input(*this);
}

void InputState::attach(InputSink& sink) {
  std::lock_guard lock(mutex);
  sink_ = &sink;
}

expected<void, AppError> InputState::inject_pointer_move(const PointerMove& move) {
  auto monitors = sink_->monitors();
  if (!monitors) return unexpected(std::move(monitors).error());
  const auto monitor = std::ranges::find(*monitors, move.monitor_id, &MonitorInfo::id);
  if (monitor == monitors->end()) return unexpected(AppError::invalid_connection_request("selected monitor unavailable"));
  const auto motion = place_pointer(move, *monitor, sink_->virtual_screen());
  if (!motion) return unexpected(motion.error());
  if (!sink_->inject(*motion)) return unexpected(injection_failed());
  last_pointer_move = clock_();
  return {};
}

void InputState::hold_pointer_move(const PointerMove& move) {
  // Assigning into the held move reuses its text's storage.
  if (held_pointer_move) {
    *held_pointer_move = move;
  } else {
    held_pointer_move = move;
  }
}

void InputState::flush_held_pointer_move() {
  if (!held_pointer_move) return;
  const PointerMove move = std::move(*held_pointer_move);
  held_pointer_move.reset();
  // Its event was answered when it was held; a failure now has no one to go to.
  (void)inject_pointer_move(move);
}

void InputState::release_pressed_inputs() {
  PressedInputTracker(pressed_keys, pressed_buttons, *sink_, clock_()).release_all();
  held_pointer_move.reset();
  held_for.clear();
}

bool InputState::holds_input() const {
  return !pressed_keys.empty() || !pressed_buttons.empty() || held_pointer_move.has_value();
}

bool InputState::released_since(const InputArrival& arrival) const {
  if (arrival.release_generation < released_all_at.load()) return true;
  const auto session = session_released_at.find(arrival.session_id);
  return session != session_released_at.end() && arrival.release_generation < session->second;
}

void InputState::run_due_timers() {
  const auto now = clock_();
  if (held_pointer_move && now - last_pointer_move >= pointer_move_interval) flush_held_pointer_move();
  PressedInputTracker(pressed_keys, pressed_buttons, *sink_, now).release_keys_pressed_by(now - quiet_key_limit);
}

std::optional<std::chrono::steady_clock::time_point> InputState::next_timer() const {
  std::optional<std::chrono::steady_clock::time_point> next;
  if (held_pointer_move) next = last_pointer_move + pointer_move_interval;
  for (const auto& [key, pressed_at] : pressed_keys) {
    const auto due = pressed_at + quiet_key_limit;
    if (!next || due < *next) next = due;
  }
  return next;
}

void InputState::timers_changed() {
  const auto next = next_timer();
  if (!owns_timers_ || !next) return;
  if (!timer_thread_.joinable()) {
    timer_thread_ = std::jthread([this](std::stop_token stop) { run_timer_thread(std::move(stop)); });
  }
  // A later timer (a key pressed again) is found when the thread wakes anyway; only an earlier
  // one is worth waking it for.
  if (timer_thread_wakes_at_ && *next >= *timer_thread_wakes_at_) return;
  timers_changed_.notify_all();
}

void InputState::run_timer_thread(std::stop_token stop) {
  std::unique_lock lock(mutex);
  while (!stop.stop_requested()) {
    run_due_timers();
    timer_thread_wakes_at_ = next_timer();
    if (!timer_thread_wakes_at_) {
      timers_changed_.wait(lock, stop, [&] { return next_timer().has_value(); });
      continue;
    }
    // Woken early by an earlier timer or a stop; the loop looks again either way.
    timers_changed_.wait_until(lock, stop, *timer_thread_wakes_at_, [] { return false; });
  }
}

expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event,
                                             const InputArrival& arrival) {
  // Events that came before a release are dropped without the lock, so that the release and
  // whatever comes after it never wait behind them.
  if (arrival.release_generation < state.released_all_at.load()) return {};
  // A release waits for the one event being injected, not for a stream of later ones.
  while (state.releases_waiting.load() > 0) std::this_thread::yield();
  std::lock_guard lock(state.mutex);
  if (state.released_since(arrival)) return {};
  // A session that replaced another: nothing of the earlier controller stays held.
  if (state.holds_input() && state.held_for != arrival.session_id) state.release_pressed_inputs();
  if (state.held_for != arrival.session_id) state.held_for = arrival.session_id;

  if (!std::holds_alternative<PointerMove>(event) && !std::holds_alternative<ReleaseAll>(event)) {
    state.flush_held_pointer_move();
  }
  const auto now = state.clock_();
  PressedInputTracker chain(state.pressed_keys, state.pressed_buttons, *state.sink_, now);
  const auto inject = [&](const InputRecord& record) -> expected<void, AppError> {
    if (!chain.inject(record)) return unexpected(injection_failed());
    return {};
  };
  auto applied = std::visit(
      overloaded{
          [&](const PointerMove& move) -> expected<void, AppError> {
            const auto elapsed =
                std::max(now - state.last_pointer_move, std::chrono::steady_clock::duration::zero());
            if (elapsed < pointer_move_interval) {
              state.hold_pointer_move(move);
              return {};
            }
            state.held_pointer_move.reset();
            return state.inject_pointer_move(move);
          },
          [&](const MouseButton& press) -> expected<void, AppError> {
            const auto button = pointer_button_named(press.button);
            if (!button) return unexpected(AppError::invalid_connection_request("unsupported mouse button"));
            return inject(ButtonChange{.button = *button, .down = press.down});
          },
          [&](const Wheel& wheel) -> expected<void, AppError> {
            if (const auto amount = bounded_wheel_amount(wheel.delta_y); amount != 0) {
              if (auto turned = inject(WheelTurn{.axis = WheelAxis::vertical, .amount = amount}); !turned) {
                return turned;
              }
            }
            if (const auto amount = bounded_wheel_amount(wheel.delta_x); amount != 0) {
              return inject(WheelTurn{.axis = WheelAxis::horizontal, .amount = amount});
            }
            return {};
          },
          [&](const Key& key) -> expected<void, AppError> {
            const auto virtual_key = virtual_key_for_code(key.code);
            if (!virtual_key) return unexpected(AppError::invalid_connection_request("unsupported key"));
            // The controller repeats the press of a modifier it holds to show that it still
            // does: that keeps the key down, it does not press it again.
            const auto held = state.pressed_keys.find(*virtual_key);
            if (key.down && held != state.pressed_keys.end() && is_modifier_virtual_key(*virtual_key)) {
              held->second = now;
              return {};
            }
            return inject(KeyChange{.virtual_key = *virtual_key, .down = key.down});
          },
          [&](const ReleaseAll&) -> expected<void, AppError> {
            state.release_pressed_inputs();
            return {};
          },
      },
      event);
  state.timers_changed();
  return applied;
}

std::unique_lock<std::mutex> InputState::lock_for_release() {
  ++releases_waiting;
  std::unique_lock lock(mutex);
  --releases_waiting;
  return lock;
}

void release_all_input(InputState& state) {
  const auto generation = ++state.release_generation;
  // Before the lock: an event that takes it first, while this waits, is already dropped.
  raise_to(state.released_all_at, generation);
  const auto lock = state.lock_for_release();
  std::erase_if(state.session_released_at, [&](const auto& session) { return session.second <= generation; });
  state.release_pressed_inputs();
}

void release_input_held_for(InputState& state, std::string_view session_id) {
  // Even when the session holds nothing, an event of it that passed its binding check before
  // this would otherwise press what nothing releases any more.
  const auto generation = ++state.release_generation;
  const auto lock = state.lock_for_release();
  auto& released_at = state.session_released_at[std::string(session_id)];
  released_at = std::max(released_at, generation);
  if (state.holds_input() && state.held_for == session_id) state.release_pressed_inputs();
}

void run_input_timers(InputState& state) {
  std::lock_guard lock(state.mutex);
  state.run_due_timers();
}

}  // namespace brenvoly
