#pragma once
// The commands over the connection phase: the check of a typed connection request, its
// cancellation and the phase itself. None needs a sign-in or calls the service.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> request_connection_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> cancel_connection_request_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> connection_snapshot_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
