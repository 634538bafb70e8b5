#pragma once
// The connection-request commands: the incoming and outgoing lists, the controller's request
// (checked access code, then the request), and the host's or controller's answer to it.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> remote_requests_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_request_create_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_request_approve_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_request_action_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
