#include "commands/dispatch_command.h"

#include <exception>
#include <string>

#include "commands/command_table.h"
#include "lib/app_handle.h"
#include "lib/runtime.h"

namespace brenvoly {
namespace {

void deliver(const CommandReply& reply, CommandAnswer answer) {
  if (answer) {
    reply.resolve(std::move(*answer));
  } else {
    reply.reject(std::move(answer).error());
  }
}

// A body that throws has a bug; the call is answered all the same instead of hanging.
unexpected<std::string> thrown_failure(std::string_view command, const std::exception& error) {
  return text_failure("command `" + std::string(command) + "` failed: " + error.what());
}

template <class Body>
CommandAnswer guarded(std::string_view command, Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    return thrown_failure(command, error);
  }
}

// The arguments are moved into the task and their values on into the body, never copied.
Task<CommandAnswer> run_async_body(AppHandle& app, const CommandEntry& entry, nlohmann::json arguments) {
  auto resolved = resolve_arguments(entry.name, entry.parameters, std::move(arguments));
  if (!resolved) co_return text_failure(resolved.error());
  if (entry.async_body == nullptr) {
    co_return text_failure("command `" + std::string(entry.name) + "` is not available in this build");
  }
  co_return co_await entry.async_body(app, std::move(*resolved));
}

Task<void> run_async_command(AppHandle& app, const CommandEntry& entry, CommandCall call) {
  CommandAnswer answer;
  try {
    answer = co_await run_async_body(app, entry, std::move(call.arguments));
  } catch (const std::exception& error) {
    answer = thrown_failure(entry.name, error);
  }
  deliver(call.reply, std::move(answer));
}

CommandAnswer run_sync_command(AppHandle& app, const CommandEntry& entry, nlohmann::json arguments) {
  auto resolved = resolve_arguments(entry.name, entry.parameters, std::move(arguments));
  if (!resolved) return text_failure(resolved.error());
  return entry.sync_body(app, *resolved);
}

}  // namespace

bool dispatch_command(AppHandle& app, CommandCall call) {
  const CommandEntry* entry = find_command(call.name);
  if (entry == nullptr) return false;
  if (entry->mode == CommandMode::sync) {
    deliver(call.reply,
            guarded(entry->name, [&] { return run_sync_command(app, *entry, std::move(call.arguments)); }));
  } else {
    app.runtime().spawn(run_async_command(app, *entry, std::move(call)));
  }
  return true;
}

}  // namespace brenvoly
