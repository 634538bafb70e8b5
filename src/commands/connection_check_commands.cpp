#include "commands/connection_check_commands.h"

#include "api/app_error.h"
#include "connection/connection_request.h"
#include "connection/connection_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"

namespace brenvoly {

Task<CommandAnswer> request_connection_command(AppHandle& app, CommandArguments arguments) {
  if (auto checked = check_connection_request(arguments.get<ConnectionRequest>("request")); !checked) {
    co_return app_error_failure(checked.error());
  }
  // No relay serves this build: a request that passes its checks can only fail.
  set_connection_phase(app.states().connection, ConnectionPhase::failed, relay_unavailable_message);
  co_return app_error_failure(AppError::remote_unavailable());
}

Task<CommandAnswer> cancel_connection_request_command(AppHandle& app, CommandArguments) {
  ConnectionState& connection = app.states().connection;
  set_connection_phase(connection, ConnectionPhase::offline, relay_unavailable_message);
  co_return connection_snapshot_to_json(read_connection_snapshot(connection));
}

Task<CommandAnswer> connection_snapshot_command(AppHandle& app, CommandArguments) {
  co_return connection_snapshot_to_json(read_connection_snapshot(app.states().connection));
}

}  // namespace brenvoly
