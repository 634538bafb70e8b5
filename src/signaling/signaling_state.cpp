#include "signaling/signaling_state.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

namespace brenvoly {
namespace {

constexpr std::string_view host_role = "host";

Task<void> stop_active(SignalingState& state, bool counts_as_stop) {
  {
    const auto guard = co_await state.active_mutex.lock();
    if (counts_as_stop) ++state.stop_generation;
    std::optional<ActiveSignaling> taken = std::exchange(state.active, std::nullopt);
    if (taken) {
      record_runtime_diagnostic(native_diagnostic_source, "signaling_stop", taken->bound_session_id,
                                nlohmann::json::object());
      taken->stop.fire();
    }
    // The bound id, the session and both senders go here, with the lock still held.
  }
  state.inbound->clear();
}

}  // namespace

SignalingState::SignalingState() : inbound(new_inbound_signal_queue()) {}

Task<expected<void, AppError>> require_host_binding(SignalingState& state, std::string_view session_id,
                                                    std::string_view purpose) {
  std::vector<std::string> granted;
  {
    const auto guard = co_await state.active_mutex.lock();
    if (!state.active) co_return unexpected(AppError::authentication_required());
    const ActiveSignaling& active = *state.active;
    const SignalingLink& link = active.outbound.link();
    if (active.bound_session_id != session_id || active.session.peer_role != host_role || link.pump_ended()) {
      co_return unexpected(AppError::invalid_connection_request("host session binding rejected"));
    }
    granted = link.granted_permissions();
  }
  if (std::ranges::find(granted, purpose) == granted.end()) {
    co_return unexpected(AppError::invalid_connection_request(std::string(purpose) + " permission denied"));
  }
  co_return expected<void, AppError>{};
}

Task<std::optional<std::string>> active_signaling_session_id(SignalingState& state) {
  const auto guard = co_await state.active_mutex.lock();
  if (!state.active) co_return std::nullopt;
  co_return state.active->bound_session_id;
}

Task<void> stop_signaling(SignalingState& state) { co_await stop_active(state, true); }

Task<void> stop_signaling_for_restart(SignalingState& state) { co_await stop_active(state, false); }

Task<std::optional<SignalingSession>> signaling_snapshot(SignalingState& state) {
  const auto guard = co_await state.active_mutex.lock();
  if (!state.active) co_return std::nullopt;
  SignalingSession copy = clone_signaling_session(state.active->session);
  copy.granted_permissions = state.active->outbound.link().granted_permissions();
  co_return copy;
}

void drop_signaling_at_shutdown(SignalingState& state) {
  state.active.reset();
  state.inbound->clear();
}

}  // namespace brenvoly
