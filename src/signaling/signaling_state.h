#pragma once
// The managed state of the live signalling session: at most one running session
// (ActiveSignaling) behind the active-session lock, and the queue of received messages the front
// end has not fetched yet. Created empty when the application starts; lives until the process
// ends. Nothing in it is bound to the run-time, which ends before the states do.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // The state's binding generation when the session was stored; the host binding holds only
  // while the two are equal.
  std::uint64_t binding_generation = 0;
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
  // Moves on whenever capture and input may no longer act for the bound session: a teardown
  // begins, or the session is stopped or replaced.
  std::atomic<std::uint64_t> binding_generation{0};
  // The sessions whose start is under way, from its first stop until it stored its session or
  // failed: they count as live though nothing is bound yet.
  std::mutex starting_mutex;
  std::vector<std::string> starting;
  // Told, on the thread that received the update, when the service withdraws a permission of
  // a bound session, so that what it allowed stops at once. Set before any session starts.
  std::function<void(std::string_view session_id, std::string_view permission)> permission_withdrawn;
};

// The link of a session about to be bound to `session_id`: the permissions it withdraws reach
// the state's permission_withdrawn.
std::shared_ptr<SignalingLink> new_signaling_link(const SignalingState& state, std::string session_id,
                                                  std::vector<std::string> granted_permissions);

// What a passed host-binding check gives the act that follows it.
struct HostBinding {
  std::uint64_t generation = 0;
};

// One signalling start under way, listed in SignalingState::starting while it lives.
class SignalingStart {
 public:
  SignalingStart(SignalingState& state, std::string session_id);
  SignalingStart(const SignalingStart&) = delete;
  SignalingStart& operator=(const SignalingStart&) = delete;
  ~SignalingStart();

  // The state's stop count when the start was listed.
  std::uint64_t stop_generation() const { return stop_generation_; }

 private:
  SignalingState& state_;
  std::string session_id_;
  std::uint64_t stop_generation_;
};

// Succeeds when this side is the host of the given active session, its pump still runs, no
// teardown has begun since it was stored, and `purpose` ("screen_view", "remote_input") is among
// the granted permissions as the service last narrowed them; capture and input run it before
// any work.
Task<expected<HostBinding, AppError>> require_host_binding(SignalingState& state, std::string_view session_id,
                                                           std::string_view purpose);

// Whether no teardown, stop or replacement came since `binding` was checked. Takes no lock, so
// an act asks it under its own lock right before it acts: a teardown that began after the check
// then either finds the act done and undoes it, or the act finds the teardown and does nothing.
bool host_binding_current(const SignalingState& state, const HostBinding& binding);

// The first step of every teardown: no host binding checked before it is current any more.
void end_host_bindings(SignalingState& state);

// The sessions this computer runs: the bound one and those whose start is under way; none when
// nothing is bound or starting.
Task<std::vector<std::string>> live_signaling_session_ids(SignalingState& state);

// Ends the active session, if any, and empties the inbound queue. Never fails.
Task<void> stop_signaling(SignalingState& state);

// The stop that begins every signalling start: like stop_signaling, but it does not count as a
// stop for starts still in flight. In the same step the start of `session_id` is listed as under
// way, until the answered object goes.
Task<std::unique_ptr<SignalingStart>> stop_signaling_for_restart(SignalingState& state, std::string session_id);

// A copy of the running session as the front end sees it (the granted permissions as last
// narrowed), or none.
Task<std::optional<SignalingSession>> signaling_snapshot(SignalingState& state);

// At shut-down, after the run-time has ended: drops the active session and the queued
// messages without waiting for any lock.
void drop_signaling_at_shutdown(SignalingState& state);

}  // namespace brenvoly
