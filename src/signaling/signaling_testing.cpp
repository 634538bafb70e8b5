#include "signaling/signaling_testing.h"

#include <stdexcept>

namespace brenvoly {

std::vector<SignalingMessage> FakeSignalingPump::take_sent() {
  std::vector<SignalingMessage> sent;
  while (auto message = link_->take_outbound()) sent.push_back(std::move(*message));
  return sent;
}

void FakeSignalingPump::end() {
  link_->mark_socket_ended();
  link_->mark_pump_ended();
}

void FakeSignalingPump::narrow_permissions(const std::vector<std::string>& allowed) {
  link_->narrow_permissions(allowed);
}

bool FakeSignalingPump::stop_requested() const { return link_->stop_requested(); }

FakeSignalingPump bind_test_signaling_session(SignalingState& state, std::string session_id, std::string peer_role,
                                              std::vector<std::string> granted_permissions) {
  auto guard = state.active_mutex.try_lock();
  if (!guard) throw std::logic_error("bind_test_signaling_session: the active-session lock is held");
  auto link = new_signaling_link(state, session_id, granted_permissions);
  SignalingSession session{session_id, std::move(peer_role), std::move(granted_permissions),
                           std::string(negotiating_transport_status), {}};
  end_host_bindings(state);
  state.active.reset();
  state.active.emplace(ActiveSignaling{std::move(session_id), std::move(session), OutboundSender(link), StopSender(link),
                                       state.binding_generation.load()});
  return FakeSignalingPump(std::move(link));
}

}  // namespace brenvoly
