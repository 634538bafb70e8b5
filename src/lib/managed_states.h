#pragma once
// The six states the commands share, created once at start in this order and kept for the
// life of the process.

#include "auth/auth_state.h"
#include "connection/connection_state.h"
#include "control/input_state.h"
#include "desktop/desktop_state.h"
#include "lib/host_lifecycle.h"
#include "signaling/live_session_teardown.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

struct ManagedStates {
  // Input follows the session's permissions as the service narrows them.
  ManagedStates() { release_input_when_remote_input_withdrawn(signaling, input); }
  ManagedStates(const ManagedStates&) = delete;
  ManagedStates& operator=(const ManagedStates&) = delete;
  // The states go when the process ends, after the run-time: what a live session left is
  // torn down in the teardown's order (held input released, capture stopped and joined, the
  // signalling session and its queued messages dropped), without waiting for any task.
  ~ManagedStates() {
    release_all_input(input);
    (void)stop_capture(desktop);
    drop_signaling_at_shutdown(signaling);
  }

  HostLifecycleState host_lifecycle;
  AuthState auth;
  ConnectionState connection;
  DesktopState desktop;
  InputState input;
  SignalingState signaling;
};

}  // namespace brenvoly
