#include "lib/host_lifecycle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>

#include "control/input_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "lib/runtime.h"
#include "lib/window_event.h"
#include "platform/command_line.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "settings/settings_file.h"
#include "signaling/live_session_teardown.h"

namespace brenvoly {
namespace {

constexpr std::chrono::milliseconds exit_delay{150};

void record(std::string_view stage, nlohmann::json details) {
  record_runtime_diagnostic(native_diagnostic_source, stage, std::nullopt, std::move(details));
}

// Settings that cannot be read count as "keep running": a close must never end the host
// by accident.
bool keeps_running_when_closed() {
  const auto path = settings_file_path();
  if (!path) return true;
  const auto settings = read_settings_file(*path);
  return !settings || settings->keepRunningWhenClosed;
}

WindowResult hide_window(AppHandle& app, const std::string& label) {
  const auto window = app.window(label);
  if (!window) return unexpected("window " + label + " not found");
  return window->hide();
}

// With no tray to bring it back from, a hidden window would be lost until the next start.
void minimize_without_tray(AppHandle& app, const std::string& label) {
  const auto window = app.window(label);
  const WindowResult minimized = window ? window->minimize() : unexpected("window " + label + " not found");
  if (minimized) {
    record("host_lifecycle_close_minimized_without_tray", nlohmann::json::object());
  } else {
    record("host_lifecycle_close_minimize_failed", {{"error", minimized.error()}});
  }
}

}  // namespace

bool has_host_background_argument(std::span<const std::string> arguments) {
  return std::ranges::find(arguments, host_background_argument) != arguments.end();
}

bool is_host_background() { return has_host_background_argument(process_command_line()); }

bool host_lifecycle_polling_allowed(const HostLifecycleState& state) { return state.polling_allowed.load(); }

void reveal_main_window(AppHandle& app, std::string_view source) {
  const auto window = app.window(main_window_label);
  if (!window) {
    record("host_lifecycle_main_window_missing", {{"source", source}});
    return;
  }
  const bool show_succeeded = window->show().has_value();
  const bool unminimize_succeeded = window->unminimize().has_value();
  const bool focus_succeeded = window->set_focus().has_value();
  record("host_lifecycle_main_window_revealed", {{"source", source},
                                                 {"show_succeeded", show_succeeded},
                                                 {"unminimize_succeeded", unminimize_succeeded},
                                                 {"focus_succeeded", focus_succeeded}});
}

void request_explicit_exit(AppHandle& app, std::string_view source) {
  ManagedStates& states = app.states();
  if (states.host_lifecycle.explicit_exit_requested.exchange(true)) return;
  states.host_lifecycle.polling_allowed.store(false);
  // Let go of whatever a remote controller holds down at once, so no key stays pressed on this
  // computer once the program has ended; then the rest of the live session (capture, signalling,
  // whose pump says goodbye to the service) is torn down while the exit waits its 150 ms.
  release_all_input(states.input);
  app.runtime().spawn(teardown_live_session(app));
  record("host_lifecycle_explicit_exit_requested", {{"source", source}});
  // The exit goes ahead even when the front end cannot be told.
  (void)app.emit_to_all(host_lifecycle_exit_event, "null");
  try {
    std::thread(exit_after_delay, std::ref(app)).detach();
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "unable to start the exit thread: %s\n", error.what());
    std::abort();
  }
}

void exit_after_delay(AppHandle& app) {
  std::this_thread::sleep_for(exit_delay);
  app.exit(0);
}

void on_main_window_event(AppHandle& app, WindowEvent& event) {
  if (event.window_label() != main_window_label || event.kind() != WindowEventKind::close_requested) return;
  if (app.states().host_lifecycle.explicit_exit_requested.load()) return;
  if (!keeps_running_when_closed()) {
    request_explicit_exit(app, window_close_setting_source);
    return;
  }
  event.prevent_close();
  if (!app.tray_available()) {
    minimize_without_tray(app, event.window_label());
    return;
  }
  if (const WindowResult hidden = hide_window(app, event.window_label()); hidden) {
    record("host_lifecycle_close_to_background", nlohmann::json::object());
  } else {
    record("host_lifecycle_close_to_background_failed", {{"error", hidden.error()}});
  }
}

void on_second_instance(AppHandle& app, std::span<const std::string> arguments) {
  const bool background_requested = has_host_background_argument(arguments);
  record("host_lifecycle_second_instance_redirected", {{"background_requested", background_requested}});
  if (!background_requested) reveal_main_window(app, second_instance_source);
}

}  // namespace brenvoly
