#pragma once
// Ends everything a live session left running on this computer, in a fixed order: held
// input released, capture stopped and its thread joined, signalling stopped, and input
// released again for what slipped in before the stop. Never fails. A session that only loses
// the right to control lets go of its input at once.

#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;
class InputState;
struct SignalingState;

Task<void> teardown_live_session(AppHandle& app);

// From now on, when the service withdraws remote_input from a session, what that session's
// events hold is released and its pointer move held back for pacing is dropped, before anything
// else of the update is handled. Both states must outlive every signalling session.
void release_input_when_remote_input_withdrawn(SignalingState& signaling, InputState& input);

}  // namespace brenvoly
