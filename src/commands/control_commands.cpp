#include "commands/control_commands.h"

#include "api/app_error.h"
#include "control/input_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

Task<CommandAnswer> desktop_control_input_command(AppHandle& app, CommandArguments arguments) {
  ManagedStates& states = app.states();
  // The binding is checked for every event and finished before the input lock is taken.
  const auto bound = co_await require_host_binding(states.signaling, arguments.get<std::string>("sessionId"), "remote_input");
  if (!bound) co_return app_error_failure(bound.error());
  const auto applied = apply_control_event(states.input, arguments.get<ControlEvent>("event"));
  if (!applied) co_return app_error_failure(applied.error());
  co_return null_answer();
}

}  // namespace brenvoly
