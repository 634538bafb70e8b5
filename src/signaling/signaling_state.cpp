#include "signaling/signaling_state.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

namespace brenvoly {
namespace {

constexpr std::string_view host_role = "host";

// Runs `also` under the active-session lock, after the session was taken out.
template <class Also>
Task<void> stop_active(SignalingState& state, bool counts_as_stop, Also also) {
  {
    const auto guard = co_await state.active_mutex.lock();
    if (counts_as_stop) ++state.stop_generation;
    end_host_bindings(state);
    std::optional<ActiveSignaling> taken = std::exchange(state.active, std::nullopt);
    also();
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

std::shared_ptr<SignalingLink> new_signaling_link(const SignalingState& state, std::string session_id,
                                                  std::vector<std::string> granted_permissions) {
  SignalingLink::PermissionWithdrawn withdrawn;
  if (state.permission_withdrawn) {
    withdrawn = [tell = state.permission_withdrawn, id = std::move(session_id)](std::string_view permission) {
      tell(id, permission);
    };
  }
  return std::make_shared<SignalingLink>(std::move(granted_permissions), std::move(withdrawn));
}

SignalingStart::SignalingStart(SignalingState& state, std::string session_id)
    : state_(state), session_id_(std::move(session_id)), stop_generation_(state.stop_generation.load()) {
  const std::lock_guard lock(state_.starting_mutex);
  state_.starting.push_back(session_id_);
}

SignalingStart::~SignalingStart() {
  const std::lock_guard lock(state_.starting_mutex);
  state_.starting.erase(std::ranges::find(state_.starting, session_id_));
}

Task<expected<HostBinding, AppError>> require_host_binding(SignalingState& state, std::string_view session_id,
                                                           std::string_view purpose) {
  std::vector<std::string> granted;
  HostBinding binding;
  {
    const auto guard = co_await state.active_mutex.lock();
    if (!state.active) co_return unexpected(AppError::authentication_required());
    const ActiveSignaling& active = *state.active;
    const SignalingLink& link = active.outbound.link();
    binding.generation = active.binding_generation;
    if (active.bound_session_id != session_id || active.session.peer_role != host_role || link.pump_ended() ||
        !host_binding_current(state, binding)) {
      co_return unexpected(AppError::invalid_connection_request("host session binding rejected"));
    }
    granted = link.granted_permissions();
  }
  if (std::ranges::find(granted, purpose) == granted.end()) {
    co_return unexpected(AppError::invalid_connection_request(std::string(purpose) + " permission denied"));
  }
  co_return binding;
}

bool host_binding_current(const SignalingState& state, const HostBinding& binding) {
  return state.binding_generation.load() == binding.generation;
}

void end_host_bindings(SignalingState& state) { ++state.binding_generation; }

Task<std::vector<std::string>> live_signaling_session_ids(SignalingState& state) {
  const auto guard = co_await state.active_mutex.lock();
  std::vector<std::string> ids;
  if (state.active) ids.push_back(state.active->bound_session_id);
  const std::lock_guard lock(state.starting_mutex);
  ids.insert(ids.end(), state.starting.begin(), state.starting.end());
  co_return ids;
}

Task<void> stop_signaling(SignalingState& state) {
  co_await stop_active(state, true, [] {});
}

Task<std::unique_ptr<SignalingStart>> stop_signaling_for_restart(SignalingState& state, std::string session_id) {
  std::unique_ptr<SignalingStart> start;
  co_await stop_active(state, false, [&] { start = std::make_unique<SignalingStart>(state, std::move(session_id)); });
  co_return start;
}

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
