#pragma once
// The commands of device recovery: recovering this computer's device identity, and the
// service-side clean-up of a device's sessions.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> auth_recover_device_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_recovery_revoke_sessions_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
