#pragma once
// The asynchronous commands of screen capture: the monitor list and the start of a
// capture. The synchronous ones (frame, stop, metrics) are with the live-session commands.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> desktop_monitors_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> desktop_capture_start_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
