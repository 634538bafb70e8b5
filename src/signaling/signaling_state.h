#pragma once
// The managed state of the live signalling session: at most one running session
// (ActiveSignaling) behind the active-session lock, and the queue of received messages the front
// end has not fetched yet. Created empty when the application starts; lives until the process
// ends. Nothing in it is bound to the run-time, which ends before the states do.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"
#include "lib/runtime.h"
#include "signaling/async_wait.h"
#include "signaling/signaling_link.h"
#include "signaling/signaling_session.h"

namespace brenvoly {

// The running session, owned by the state. Dropping it drops the only outbound sender and the
// stop sender, which the pump takes as a stop.
struct ActiveSignaling {
  std::string bound_session_id;  // compared byte for byte by every check
  SignalingSession session;      // as the start answered it
  OutboundSender outbound;
  StopSender stop;
};

struct SignalingState {
  SignalingState();

  // The active-session lock: guards `active`. Held by the relay send across its (bounded) wait
  // for room in the outbound queue.
  AsyncMutex active_mutex;
  std::optional<ActiveSignaling> active;
  // Shared with the running pumps.
  std::shared_ptr<InboundSignalQueue> inbound;
  // Counts the explicit stops (relay stop, live-session teardown). A start remembers it when it
  // begins and stores its session only when no stop came since.
  std::atomic<std::uint64_t> stop_generation{0};
};

// Succeeds when this side is the host of the given active session, its pump still runs, and
// `purpose` ("screen_view", "remote_input") is among the granted permissions as the service last
// narrowed them; capture and input run it before any work.
Task<expected<void, AppError>> require_host_binding(SignalingState& state, std::string_view session_id,
                                                    std::string_view purpose);

// The id of the session the active signalling connection is bound to; none when no
// signalling session is active.
Task<std::optional<std::string>> active_signaling_session_id(SignalingState& state);

// Ends the active session, if any, and empties the inbound queue. Never fails.
Task<void> stop_signaling(SignalingState& state);

// The stop that begins every signalling start: like stop_signaling, but it does not count as a
// stop for starts still in flight.
Task<void> stop_signaling_for_restart(SignalingState& state);

// A copy of the running session as the front end sees it (the granted permissions as last
// narrowed), or none.
Task<std::optional<SignalingSession>> signaling_snapshot(SignalingState& state);

// At shut-down, after the run-time has ended: drops the active session and the queued
// messages without waiting for any lock.
void drop_signaling_at_shutdown(SignalingState& state);

}  // namespace brenvoly
