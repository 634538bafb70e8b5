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
template <class Body>
CommandAnswer guarded(std::string_view command, Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    return text_failure("command `" + std::string(command) + "` failed: " + error.what());
  }
}

CommandAnswer answer_not_available(const CommandEntry& entry, const nlohmann::json& arguments) {
  const auto resolved = resolve_arguments(entry.name, entry.parameters, arguments);
  if (!resolved) return text_failure(resolved.error());
  return text_failure("command `" + std::string(entry.name) + "` is not available in this build");
}

Task<void> run_async_command(const CommandEntry& entry, CommandCall call) {
  deliver(call.reply, guarded(entry.name, [&] { return answer_not_available(entry, call.arguments); }));
  co_return;
}

CommandAnswer run_sync_command(AppHandle& app, const CommandEntry& entry, const nlohmann::json& arguments) {
  const auto resolved = resolve_arguments(entry.name, entry.parameters, arguments);
  if (!resolved) return text_failure(resolved.error());
  return entry.sync_body(app, *resolved);
}

}  // namespace

bool dispatch_command(AppHandle& app, CommandCall call) {
  const CommandEntry* entry = find_command(call.name);
  if (entry == nullptr) return false;
  if (entry->mode == CommandMode::sync) {
    deliver(call.reply, guarded(entry->name, [&] { return run_sync_command(app, *entry, call.arguments); }));
  } else {
    app.runtime().spawn(run_async_command(*entry, std::move(call)));
  }
  return true;
}

}  // namespace brenvoly
