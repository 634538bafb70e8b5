#include "control/pressed_input_tracker.h"

#include "control/pointer_buttons.h"

namespace brenvoly {

InjectResult PressedInputTracker::inject(const InputRecord& record) {
  auto injected = next_.inject(record);
  if (!injected) return injected;
  if (const auto* key = std::get_if<KeyChange>(&record)) {
    if (key->down) {
      keys_.insert_or_assign(key->virtual_key, now_);
    } else {
      keys_.erase(key->virtual_key);
    }
  } else if (const auto* button = std::get_if<ButtonChange>(&record)) {
    const std::string_view name = pointer_button_name(button->button);
    if (button->down) {
      buttons_.emplace(name);
    } else {
      buttons_.erase(std::string(name));
    }
  }
  return injected;
}

void PressedInputTracker::release_all() {
  for (const auto& [key, pressed_at] : keys_) (void)next_.inject(KeyChange{.virtual_key = key, .down = false});
  keys_.clear();
  for (const std::string& name : buttons_) {
    if (const auto button = pointer_button_named(name)) (void)next_.inject(ButtonChange{.button = *button, .down = false});
  }
  buttons_.clear();
}

void PressedInputTracker::release_keys_pressed_by(std::chrono::steady_clock::time_point limit) {
  std::erase_if(keys_, [&](const auto& held) {
    if (held.second > limit) return false;
    (void)next_.inject(KeyChange{.virtual_key = held.first, .down = false});
    return true;
  });
}

}  // namespace brenvoly
