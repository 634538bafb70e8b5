#include "lib/setup_app.h"

#include <nlohmann/json.hpp>

#include "api/trust_store.h"
#include "lib/app_handle.h"
#include "lib/host_lifecycle.h"
#include "lib/runtime.h"
#include "platform/autostart.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "settings/settings_file.h"

namespace brenvoly {
namespace {

constexpr TrayMenuItem tray_items[] = {
    {open_tray_item_id, "Open Brenvoly Remote"},
    {exit_tray_item_id, "Exit Brenvoly Remote"},
};

void record(std::string_view stage, nlohmann::json details = nlohmann::json::object()) {
  record_runtime_diagnostic(native_diagnostic_source, stage, std::nullopt, std::move(details));
}

SettingsResult read_stored_settings() {
  const auto path = settings_file_path();
  if (!path) return unexpected(path.error());
  return read_settings_file(*path);
}

// Unreadable settings start the app as a fresh install would: the record's defaults, so
// registered at sign-in and not minimised.
RemoteSettings startup_settings() {
  auto settings = read_stored_settings();
  if (settings) return *settings;
  record("remote_settings_load_failed", {{"error", settings.error()}});
  return {};
}

void apply_autostart(AppHandle& app, bool enabled) {
  const auto applied = enabled ? app.autostart().enable() : app.autostart().disable();
  if (applied) {
    record("host_lifecycle_autostart_applied", {{"enabled", enabled}, {"argument", host_background_argument}});
  } else {
    record("host_lifecycle_autostart_apply_failed", {{"error", applied.error()}});
  }
}

void start_minimized(AppHandle& app) {
  const auto window = app.window(main_window_label);
  if (!window) return;
  if (const auto minimized = window->minimize()) {
    record("main_window_started_minimized");
  } else {
    record("main_window_start_minimized_failed", {{"error", minimized.error()}});
  }
}

// The built-in roots are parsed off the main thread while the window loads, so that the first
// service command (the session restore) does not wait for it.
Task<void> prepare_trust_store(Runtime& runtime) {
  co_await runtime.run_blocking([] { return shared_trust_store(""); });
}

}  // namespace

expected<void, std::string> setup_app(AppHandle& app, IconsAndTray& shell, std::span<const std::string> command_line) {
  app.runtime().spawn(prepare_trust_store(app.runtime()));
  const auto icon = shell.decode_app_icon();
  if (!icon) return unexpected(icon.error());

  if (app.window(main_window_label)) {
    if (auto set = shell.set_window_icon(main_window_label, *icon); !set) return set;
  }

  const RemoteSettings settings = startup_settings();
  apply_autostart(app, settings.startWithWindows);

  const bool background = has_host_background_argument(command_line);
  if (!background && settings.openMinimized && settings.openMinimizedConfigured) start_minimized(app);

  const TraySpec tray{
      .tooltip = tray_tooltip,
      .items = tray_items,
      .on_menu_event = [&app](std::string_view item_id) { on_tray_menu_event(app, item_id); },
  };
  if (auto built = shell.build_tray(tray, *icon); !built) return built;
  // The icon appears by itself once a tray host starts; until then it is not there to use.
  record(app.tray_available() ? "host_lifecycle_tray_ready" : "host_lifecycle_tray_unavailable");

  if (background) {
    const auto window = app.window(main_window_label);
    record("host_background_startup", {{"main_window_found", window != nullptr}});
    if (window) {
      if (auto hidden = window->hide(); !hidden) return hidden;
    }
  }
  return {};
}

void on_tray_menu_event(AppHandle& app, std::string_view item_id) {
  if (item_id == open_tray_item_id) {
    reveal_main_window(app, tray_menu_source);
  } else if (item_id == exit_tray_item_id) {
    request_explicit_exit(app, tray_menu_source);
  }
}

}  // namespace brenvoly
