#pragma once
// The device commands of remote access: the account's devices, the lookup of a partner, and
// this device's heartbeat.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> remote_devices_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_lookup_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_heartbeat_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
