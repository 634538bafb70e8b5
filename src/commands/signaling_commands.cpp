#include "commands/signaling_commands.h"

#include "api/app_error.h"
#include "control/input_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/signaling_connect.h"
#include "signaling/signaling_endpoint.h"
#include "signaling/signaling_message.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

Task<CommandAnswer> remote_signaling_start_command(AppHandle& app, CommandArguments arguments) {
  ManagedStates& states = app.states();
  const std::string& session_id = arguments.get<std::string>("sessionId");
  // A start replaces the running session: what its controller holds goes up first. Its binding
  // ends before that, so that none of its events checked in between presses anything again.
  end_host_bindings(states.signaling);
  release_all_input(states.input);
  const auto session = co_await start_signaling(app.runtime(), app.credential_store(), states.auth, states.connection,
                                                states.signaling, session_id);
  if (!session) co_return app_error_failure(session.error());
  co_return serialize_signaling_session(*session);
}

Task<CommandAnswer> remote_signaling_send_command(AppHandle& app, CommandArguments arguments) {
  SignalingState& signaling = app.states().signaling;
  SignalingMessage message = arguments.get<SignalingMessage>("message");
  const SignalingLimits limits = signaling_limits();
  // Held across the wait for room: sends from several windows go out one at a time. The wait is
  // bounded, so a stalled peer holds the snapshot, the stop and the host binding check up for a
  // few seconds at most.
  const auto guard = co_await signaling.active_mutex.lock();
  if (!signaling.active) co_return app_error_failure(AppError::remote_api("signaling is not connected"));
  if (auto valid = validate_signaling_message(message, signaling.active->bound_session_id); !valid) {
    co_return app_error_failure(valid.error());
  }
  if (serialize_signaling_message(message).size() > limits.max_message_bytes) {
    co_return app_error_failure(AppError::invalid_connection_request("signaling message too large"));
  }
  const auto outcome = co_await signaling.active->outbound.send(std::move(message), limits.send_room_wait);
  switch (outcome) {
    case SignalingLink::SendOutcome::queued:
      co_return null_answer();
    case SignalingLink::SendOutcome::timed_out:
      co_return app_error_failure(AppError::remote_api("signaling send timed out"));
    case SignalingLink::SendOutcome::closed:
      break;
  }
  co_return app_error_failure(AppError::remote_api("signaling send failed"));
}

Task<CommandAnswer> remote_signaling_receive_command(AppHandle& app, CommandArguments) {
  const auto message = app.states().signaling.inbound->pop();
  if (!message) co_return null_answer();
  co_return serialize_signaling_message(*message);
}

Task<CommandAnswer> remote_signaling_stop_command(AppHandle& app, CommandArguments) {
  ManagedStates& states = app.states();
  end_host_bindings(states.signaling);
  // Keys held for the controller go up before the service hears that this side leaves.
  release_all_input(states.input);
  co_await stop_signaling(states.signaling);
  // And whatever an event that passed its check before the stop pressed since.
  release_all_input(states.input);
  co_return null_answer();
}

Task<CommandAnswer> remote_signaling_snapshot_command(AppHandle& app, CommandArguments) {
  const auto session = co_await signaling_snapshot(app.states().signaling);
  if (!session) co_return null_answer();
  co_return serialize_signaling_session(*session);
}

}  // namespace brenvoly
