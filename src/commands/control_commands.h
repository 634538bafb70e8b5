#pragma once
// The controller's input on the host: one event per call, after the session binding check.
// A release that comes after the call was dispatched drops the event.

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

Task<CommandAnswer> desktop_control_input_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
