#pragma once
// The windows whose page runs a live session's side (the host's indicator, the controller's
// session window). A page ends its session itself when it closes; when the page is lost instead
// (its renderer crashed, or it loads anew), the back end ends the session for it: held input is
// released and the live session torn down, and the window, whose page can no longer run the
// session, is closed. Handlers run on the main thread.

#include <optional>
#include <string_view>

namespace brenvoly {

class AppHandle;
class WindowEvent;

inline constexpr std::string_view host_session_window_label = "host-session-indicator";
inline constexpr std::string_view controller_session_window_label = "controller-session";
inline constexpr std::string_view controller_session_lost_source = "controller_session_lost";

// The peer role of the session a window's page runs; none for the other windows.
std::optional<std::string_view> session_role_of_window(std::string_view window_label);

// Handles a page_lost event of a session window; ignores every other event.
void on_session_window_event(AppHandle& app, WindowEvent& event);

}  // namespace brenvoly
