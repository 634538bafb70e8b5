#pragma once
// The signalling commands: start a session, relay one message each way, show it, stop it.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> remote_signaling_start_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_signaling_send_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_signaling_receive_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_signaling_stop_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_signaling_snapshot_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
