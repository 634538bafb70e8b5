#include "commands/control_commands.h"

#include <string>

#include "api/app_error.h"
#include "control/input_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/signaling_state.h"

namespace brenvoly {
namespace {

Task<CommandAnswer> inject_control_input(AppHandle& app, CommandArguments arguments, std::uint64_t release_generation) {
  ManagedStates& states = app.states();
  const std::string& session_id = arguments.get<std::string>("sessionId");
  // The binding is checked for every event and finished before the input lock is taken.
  const auto bound = co_await require_host_binding(states.signaling, session_id, "remote_input");
  if (!bound) {
    // The session ended, lost the right to control or its pump stopped: what its controller
    // still holds would stay down, since its releases are refused too.
    release_input_held_for(states.input, session_id);
    co_return app_error_failure(bound.error());
  }
  // A release or teardown since the call came drops the event, even though the check passed.
  const InputArrival arrival{.session_id = session_id, .release_generation = release_generation};
  const auto applied = apply_control_event(states.input, arguments.get<ControlEvent>("event"), arrival);
  if (!applied) co_return app_error_failure(applied.error());
  co_return null_answer();
}

}  // namespace

Task<CommandAnswer> desktop_control_input_command(AppHandle& app, CommandArguments arguments) {
  // Runs as the call is dispatched, in the order of the calls: every release from here until
  // the injection drops the event, however long the event waits for its turn.
  const std::uint64_t release_generation = app.states().input.release_generation.load();
  return inject_control_input(app, std::move(arguments), release_generation);
}

}  // namespace brenvoly
