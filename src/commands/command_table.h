#pragma once
// Every command the front end can call: its exact name, whether it runs on the calling
// thread or as a task, its arguments in resolution order, and its body.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

// The arguments are the call's own: a body that takes one over (moves it out) declares them
// without const, the others as const.
using SyncCommandBody = std::function<CommandAnswer(AppHandle& app, CommandArguments& arguments)>;
// Called on the dispatching thread, in the order of the calls, and the task it gives runs on the
// async workers; a coroutine body therefore runs from its first line on a worker. The arguments
// are its own.
using AsyncCommandBody = Task<CommandAnswer> (*)(AppHandle& app, CommandArguments arguments);

enum class CommandMode { sync, async };

struct CommandEntry {
  std::string_view name;
  CommandMode mode;
  std::vector<ArgumentSpec> parameters;
  // Set for every synchronous command.
  SyncCommandBody sync_body = nullptr;
  // Set for the asynchronous commands whose subsystem is built; the others answer that they
  // are not available.
  AsyncCommandBody async_body = nullptr;
};

// Exact, byte-for-byte match; none for any other name.
const CommandEntry* find_command(std::string_view name);

}  // namespace brenvoly
