#pragma once
// The one handler of every command call from the front end.

#include "commands/command_call.h"

namespace brenvoly {

class AppHandle;

// True when the name is one of the commands: the call is then answered exactly once, before
// this returns (synchronous commands, on the calling thread) or later from a run-time thread.
// False for any other name: the call is dropped unanswered, and the framework answers it
// with its own not-found error. Never waits for an asynchronous command.
bool dispatch_command(AppHandle& app, CommandCall call);

}  // namespace brenvoly
