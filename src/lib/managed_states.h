#pragma once
// The six states the commands share, created once at start in this order and kept for the
// life of the process.

#include "auth/auth_state.h"
#include "connection/connection_state.h"
#include "control/input_state.h"
#include "desktop/desktop_state.h"
#include "lib/host_lifecycle.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

struct ManagedStates {
  HostLifecycleState host_lifecycle;
  AuthState auth;
  ConnectionState connection;
  DesktopState desktop;
  InputState input;
  SignalingState signaling;
};

}  // namespace brenvoly
