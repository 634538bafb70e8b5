#pragma once
// The managed state of the live signalling session. Signalling does not exist in this
// build yet, so there is never an active session and no inbound message.

#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"
#include "lib/runtime.h"

namespace brenvoly {

struct SignalingState {};

// Succeeds when this side is the host of the given active session and was granted
// `purpose` ("screen_view", "remote_input"); capture and input run it before any work.
Task<expected<void, AppError>> require_host_binding(SignalingState& state, std::string_view session_id,
                                                    std::string_view purpose);

// The id of the session the active signalling connection is bound to; none when no
// signalling session is active.
Task<std::optional<std::string>> active_signaling_session_id(SignalingState& state);

// Ends the active session, if any, and empties the inbound queue. Never fails.
Task<void> stop_signaling(SignalingState& state);

}  // namespace brenvoly
