#include "signaling/live_session_teardown.h"

#include "control/input_state.h"
#include "desktop/desktop_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

Task<void> teardown_live_session(AppHandle& app) {
  ManagedStates& states = app.states();
  // A capture start or an injection that checked the session before this point does not act.
  end_host_bindings(states.signaling);
  release_all_input(states.input);
  // Joining the capture thread blocks, so it waits on the blocking pool, not a worker.
  co_await app.runtime().run_blocking([&] { stop_capture(states.desktop); });
  co_await stop_signaling(states.signaling);
  // An event whose binding check passed before the stop may have been injected since the first
  // release; once the session is gone no event passes the check, so this is the last.
  release_all_input(states.input);
}

void release_input_when_remote_input_withdrawn(SignalingState& signaling, InputState& input) {
  signaling.permission_withdrawn = [&input](std::string_view session_id, std::string_view permission) {
    if (permission == "remote_input") release_input_held_for(input, session_id);
  };
}

}  // namespace brenvoly
