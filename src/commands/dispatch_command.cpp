#include "commands/dispatch_command.h"

#include <exception>
#include <string>
#include <variant>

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

Task<CommandAnswer> ready(CommandAnswer answer) { co_return answer; }

// Resolves the arguments and calls the body here, on the dispatching thread and in the order
// of the calls, so that a body can note where its call stands among the others before its task
// runs. The arguments are moved into the body and their values on, never copied.
Task<CommandAnswer> call_async_body(AppHandle& app, const CommandEntry& entry, AsyncCommandBody body,
                                    nlohmann::json arguments) {
  auto resolved = resolve_arguments(entry.name, entry.parameters, std::move(arguments));
  if (!resolved) return ready(text_failure(resolved.error()));
  return body(app, std::move(*resolved));
}

Task<void> run_async_command(const CommandEntry& entry, Task<CommandAnswer> body, CommandReply reply) {
  CommandAnswer answer;
  try {
    answer = co_await std::move(body);
  } catch (const std::exception& error) {
    answer = thrown_failure(entry.name, error);
  }
  deliver(reply, std::move(answer));
}

CommandAnswer run_sync_command(AppHandle& app, const CommandEntry& entry, const SyncCommandBody& body,
                               nlohmann::json arguments) {
  auto resolved = resolve_arguments(entry.name, entry.parameters, std::move(arguments));
  if (!resolved) return text_failure(resolved.error());
  return body(app, *resolved);
}

}  // namespace

bool dispatch_command(AppHandle& app, CommandCall call) {
  const CommandEntry* entry = find_command(call.name);
  if (entry == nullptr) return false;
  if (const auto* sync_body = std::get_if<SyncCommandBody>(&entry->body)) {
    deliver(call.reply,
            guarded(entry->name, [&] { return run_sync_command(app, *entry, *sync_body, std::move(call.arguments)); }));
  } else {
    const AsyncCommandBody async_body = std::get<AsyncCommandBody>(entry->body);
    auto body = [&] {
      try {
        return call_async_body(app, *entry, async_body, std::move(call.arguments));
      } catch (const std::exception& error) {
        return ready(thrown_failure(entry->name, error));
      }
    }();
    app.runtime().spawn(run_async_command(*entry, std::move(body), std::move(call.reply)));
  }
  return true;
}

}  // namespace brenvoly
