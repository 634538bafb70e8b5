#pragma once
// A test seam beside the state: puts a bound signalling session into SignalingState without a
// socket, so that tests of capture, input and the relay commands can run the host-binding check
// and the relay against a session of their choosing. Never used by the product.

#include <memory>
#include <string>
#include <vector>

#include "signaling/signaling_message.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

// Plays the pump of a session stored by bind_test_signaling_session.
class FakeSignalingPump {
 public:
  explicit FakeSignalingPump(std::shared_ptr<SignalingLink> link) : link_(std::move(link)) {}

  // Takes what remote_signaling_send queued, oldest first.
  std::vector<SignalingMessage> take_sent();
  // As if the service or the network closed the socket: the host binding then fails and sends
  // fail with "signaling send failed"; the session stays stored.
  void end();
  // As a "permission_update" from the service: keeps only the granted permissions `allowed` names.
  void narrow_permissions(const std::vector<std::string>& allowed);
  // True once the session was stopped, replaced or dropped.
  bool stop_requested() const;

 private:
  std::shared_ptr<SignalingLink> link_;
};

// Stores an active session bound to `session_id` with this side's `peer_role` ("host" or
// "controller") and `granted_permissions`, replacing any stored one (which is stopped). Runs at
// once, without waiting: call it while no task uses the state; it throws std::logic_error when the
// active-session lock is held.
FakeSignalingPump bind_test_signaling_session(SignalingState& state, std::string session_id, std::string peer_role,
                                              std::vector<std::string> granted_permissions);

}  // namespace brenvoly
