#include "commands/capture_commands.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "api/app_error.h"
#include "desktop/desktop_state.h"
#include "desktop/monitor_list.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

Task<CommandAnswer> desktop_monitors_command(AppHandle& app, CommandArguments) {
  std::optional<expected<std::vector<MonitorInfo>, AppError>> listed;
  try {
    listed.emplace(co_await app.runtime().run_blocking([&] { return list_monitors(app.screen_source()); }));
  } catch (const std::exception&) {
    co_return app_error_failure(AppError::remote_api("monitor_enumeration_task_failed"));
  }
  if (!*listed) co_return app_error_failure(listed->error());
  co_return monitors_to_json(**listed);
}

Task<CommandAnswer> desktop_capture_start_command(AppHandle& app, CommandArguments arguments) {
  SignalingState& signaling = app.states().signaling;
  const auto bound = co_await require_host_binding(signaling, arguments.get<std::string>("sessionId"), "screen_view");
  if (!bound) co_return app_error_failure(bound.error());
  std::string monitor_id = arguments.get<std::string>("monitorId");
  const std::optional<std::uint32_t> target_fps = arguments.get<std::optional<std::uint32_t>>("targetFps");
  // A teardown that began since the check wins: its stop either comes after this capture is
  // stored, or this start finds it here and stores nothing.
  const CaptureStartCheck still_bound = [&]() -> expected<void, AppError> {
    if (host_binding_current(signaling, *bound)) return {};
    return unexpected(AppError::invalid_connection_request("host session binding rejected"));
  };
  // Stopping an earlier capture joins its thread: that waits on the blocking pool.
  const auto started = co_await app.runtime().run_blocking([&] {
    return start_capture(app.states().desktop, app.screen_source(), std::move(monitor_id), target_fps, still_bound);
  });
  if (!started) co_return app_error_failure(started.error());
  co_return capture_stats_to_json(*started);
}

}  // namespace brenvoly
