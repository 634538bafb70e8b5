#pragma once
// The account commands: sign-up, sign-in, sign-out, session restore and the two read-only
// views of the session.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> auth_signup_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_login_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_logout_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_restore_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_snapshot_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> get_registered_device_info_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
