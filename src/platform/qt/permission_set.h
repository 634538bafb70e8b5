#pragma once
// Which commands a window's page may call. The application's own commands are open to every
// page of the app's own content; the framework's "plugin:" commands need a grant for the
// calling window's label as well.

#include <array>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

inline constexpr std::string_view framework_command_prefix = "plugin:";

// The labels the permission set grants to: exact labels, no patterns.
inline constexpr std::array<std::string_view, 5> app_window_labels = {
    "main", "controller-session", "host-request-overlay", "host-session-indicator", "host-end-confirmation"};

struct CallOrigin {
  std::string_view window_label;
  // True only when the calling page was served from the app's own asset origin.
  bool app_content = false;
};

bool is_framework_command(std::string_view command);

// Succeeds when the call may run; otherwise the refusal text that answers the call.
expected<void, std::string> check_command_access(std::string_view command, const CallOrigin& origin);

// The opener's URL scope: only mailto:, tel:, http:// and https:// addresses leave the app.
bool opener_url_allowed(std::string_view url);

}  // namespace brenvoly
