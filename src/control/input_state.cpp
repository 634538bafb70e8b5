#include "control/input_state.h"

#include <algorithm>

#include "control/key_table.h"
#include "control/pointer_buttons.h"
#include "control/pointer_placement.h"
#include "control/pressed_input_tracker.h"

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

template <class... F>
struct overloaded : F... {
  using F::operator()...;
};
template <class... F>
overloaded(F...) -> overloaded<F...>;

}  // namespace

InputState::InputState() : InputState(std::chrono::steady_clock::now) { flush_on_timer_ = true; }

InputState::InputState(MonotonicClock clock)
    : last_pointer_move(clock() - std::chrono::seconds(1)),
      clock_(std::move(clock)),
      flush_on_timer_(false),
      sink_(&detached_sink) {}

InputState::~InputState() {
  if (flusher_.joinable()) {
    flusher_.request_stop();
    flusher_.join();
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
  if (!flush_on_timer_) return;
  if (!flusher_.joinable()) flusher_ = std::jthread([this](std::stop_token stop) { run_flusher(std::move(stop)); });
  held_move_changed_.notify_all();
}

void InputState::flush_held_pointer_move() {
  if (!held_pointer_move) return;
  const PointerMove move = std::move(*held_pointer_move);
  held_pointer_move.reset();
  // Its event was answered when it was held; a failure now has no one to go to.
  (void)inject_pointer_move(move);
}

void InputState::run_flusher(std::stop_token stop) {
  std::unique_lock lock(mutex);
  while (!stop.stop_requested()) {
    if (!held_pointer_move) {
      held_move_changed_.wait(lock, stop, [&] { return held_pointer_move.has_value(); });
      continue;
    }
    const auto remaining = last_pointer_move + pointer_move_interval - clock_();
    if (remaining <= std::chrono::steady_clock::duration::zero()) {
      flush_held_pointer_move();
      continue;
    }
    // Woken early by a newer held move or a stop; the loop looks again either way.
    held_move_changed_.wait_for(lock, stop, remaining, [] { return false; });
  }
}

void InputState::release_pressed_inputs() { PressedInputTracker(pressed_keys, pressed_buttons, *sink_).release_all(); }

expected<void, AppError> apply_control_event(InputState& state, const ControlEvent& event) {
  std::lock_guard lock(state.mutex);
  if (!std::holds_alternative<PointerMove>(event) && !std::holds_alternative<ReleaseAll>(event)) {
    state.flush_held_pointer_move();
  }
  PressedInputTracker chain(state.pressed_keys, state.pressed_buttons, *state.sink_);
  const auto inject = [&](const InputRecord& record) -> expected<void, AppError> {
    if (!chain.inject(record)) return unexpected(injection_failed());
    return {};
  };
  return std::visit(
      overloaded{
          [&](const PointerMove& move) -> expected<void, AppError> {
            const auto elapsed = std::max(state.clock_() - state.last_pointer_move,
                                          std::chrono::steady_clock::duration::zero());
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
            if (wheel.delta_y != 0) {
              if (auto turned = inject(WheelTurn{.axis = WheelAxis::vertical, .amount = wheel.delta_y}); !turned) {
                return turned;
              }
            }
            if (wheel.delta_x != 0) return inject(WheelTurn{.axis = WheelAxis::horizontal, .amount = wheel.delta_x});
            return {};
          },
          [&](const Key& key) -> expected<void, AppError> {
            const auto virtual_key = virtual_key_for_code(key.code);
            if (!virtual_key) return unexpected(AppError::invalid_connection_request("unsupported key"));
            return inject(KeyChange{.virtual_key = *virtual_key, .down = key.down});
          },
          [&](const ReleaseAll&) -> expected<void, AppError> {
            state.release_pressed_inputs();
            return {};
          },
      },
      event);
}

void release_all_input(InputState& state) {
  std::lock_guard lock(state.mutex);
  state.release_pressed_inputs();
}

}  // namespace brenvoly
