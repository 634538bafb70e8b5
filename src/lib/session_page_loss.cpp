#include "lib/session_page_loss.h"

#include <nlohmann/json.hpp>
#include <string>

#include "lib/app_handle.h"
#include "lib/host_lifecycle.h"
#include "lib/managed_states.h"
#include "lib/runtime.h"
#include "lib/window_event.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "signaling/live_session_teardown.h"
#include "signaling/signaling_state.h"

namespace brenvoly {
namespace {

// A live session of the other role belongs to another window, which still runs it.
Task<void> end_session_of_lost_page(AppHandle& app, std::string window_label, std::string role) {
  const auto live = co_await signaling_snapshot(app.states().signaling);
  const bool ours = !live || live->peer_role == role;
  const std::optional<std::string_view> session_id =
      live ? std::optional<std::string_view>(live->session_id) : std::nullopt;
  record_runtime_diagnostic(native_diagnostic_source, "session_page_lost", session_id,
                            {{"window", window_label}, {"role", role}, {"torn_down", ours}});
  if (ours) co_await teardown_live_session(app);
}

}  // namespace

std::optional<std::string_view> session_role_of_window(std::string_view window_label) {
  if (window_label == host_session_window_label) return "host";
  if (window_label == controller_session_window_label) return "controller";
  return std::nullopt;
}

void on_session_window_event(AppHandle& app, WindowEvent& event) {
  if (event.kind() != WindowEventKind::page_lost) return;
  const auto role = session_role_of_window(event.window_label());
  if (!role) return;
  event.close_window();
  // The controller's window hid the main window; nothing else would bring it back.
  if (*role == "controller") reveal_main_window(app, controller_session_lost_source);
  app.runtime().spawn(end_session_of_lost_page(app, event.window_label(), std::string(*role)));
}

}  // namespace brenvoly
