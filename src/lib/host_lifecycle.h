#pragma once
// The host that lives in the tray: closing the main window hides it, a second launch brings
// it forward, and an explicit exit happens once and ends the program shortly after.
// Handlers run on the main thread.

#include <atomic>
#include <span>
#include <string>
#include <string_view>

namespace brenvoly {

class AppHandle;
class WindowEvent;

struct HostLifecycleState {
  // Each flag changes once, and never back.
  std::atomic<bool> explicit_exit_requested{false};
  std::atomic<bool> polling_allowed{true};
};

inline constexpr std::string_view host_background_argument = "--host-background";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view host_lifecycle_exit_event = "host-lifecycle-exit";

// Sources named in the diagnostic records.
inline constexpr std::string_view tray_menu_source = "tray_menu";
inline constexpr std::string_view second_instance_source = "second_instance";
inline constexpr std::string_view window_close_setting_source = "window_close_setting";
// SIGTERM, SIGINT or SIGHUP: the system or a user asked the process to end.
inline constexpr std::string_view termination_signal_source = "termination_signal";

// True when one argument is exactly the background argument (no case folding, no "=value").
bool has_host_background_argument(std::span<const std::string> arguments);
// The same over this process's command line, read anew on every call.
bool is_host_background();

bool host_lifecycle_polling_allowed(const HostLifecycleState& state);

// Shows, un-minimises and focuses the main window, each tried whatever the others did.
void reveal_main_window(AppHandle& app, std::string_view source);

// The first call releases held input, stops the front end's polling, tells every window and
// ends the program 150 ms later; any later call does nothing.
void request_explicit_exit(AppHandle& app, std::string_view source);
// The delayed-exit thread's body.
void exit_after_delay(AppHandle& app);

// Called for every event of every window; handles only a close request of the main window.
void on_main_window_event(AppHandle& app, WindowEvent& event);

// A second launch handed over its arguments: bring the main window forward unless it was a
// background start.
void on_second_instance(AppHandle& app, std::span<const std::string> arguments);

}  // namespace brenvoly
