#pragma once
// Every command the front end can call: its exact name, its arguments in resolution order, and
// its body, which also says whether it runs on the calling thread or as a task.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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

// The body decides how a call runs: a synchronous one on the calling thread, an asynchronous
// one as a task.
using CommandBody = std::variant<SyncCommandBody, AsyncCommandBody>;

struct CommandEntry {
  CommandEntry(std::string_view name, std::vector<ArgumentSpec> parameters, CommandBody body)
      : name(name), parameters(std::move(parameters)), body(std::move(body)) {}
  // Every command has a body: an entry without one does not build.
  CommandEntry(std::string_view name, std::vector<ArgumentSpec> parameters, std::nullptr_t) = delete;

  std::string_view name;
  std::vector<ArgumentSpec> parameters;
  CommandBody body;
};

// Exact, byte-for-byte match; none for any other name.
const CommandEntry* find_command(std::string_view name);

}  // namespace brenvoly
