#include "control/input_state.h"

namespace brenvoly {

void release_all_input(InputState& state) {
  std::lock_guard lock(state.mutex);
  // Nothing injects input in this build, so there is no release to send; forgetting the
  // sets is all that is left to do.
  state.pressed_keys.clear();
  state.pressed_buttons.clear();
}

}  // namespace brenvoly
