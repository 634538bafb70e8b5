#pragma once
// The access-code commands: this device's code as the service holds it, a new or replaced
// code, and its withdrawal. The back end keeps no copy of any code.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> remote_passcode_status_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_passcode_generate_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_passcode_revoke_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
