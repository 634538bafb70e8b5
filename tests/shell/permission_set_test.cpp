#include "platform/qt/permission_set.h"

#include <gtest/gtest.h>

#include <string>

namespace brenvoly {
namespace {

struct AccessCase {
  std::string command;
  std::string window;
  bool app_content;
  bool allowed;
  friend void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << c.command << " from " << c.window << (c.app_content ? "" : " (foreign page)");
  }
};

class CommandAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(CommandAccess, FollowsThePermissionSet) {
  const AccessCase& c = GetParam();
  const auto access = check_command_access(c.command, {c.window, c.app_content});
  EXPECT_EQ(access.has_value(), c.allowed);
  if (!access) {
    EXPECT_NE(access.error().find("`" + c.command + "`"), std::string::npos) << access.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandAccess,
    ::testing::Values(
        // What the front end uses, from every one of the five windows.
        AccessCase{"plugin:webview|create_webview_window", "host-session-indicator", true, true},
        AccessCase{"plugin:window|get_all_windows", "main", true, true},
        AccessCase{"plugin:window|close", "host-end-confirmation", true, true},
        AccessCase{"plugin:window|set_size", "main", true, true},
        AccessCase{"plugin:window|set_position", "host-request-overlay", true, true},
        AccessCase{"plugin:window|set_always_on_top", "host-session-indicator", true, true},
        AccessCase{"plugin:window|is_minimized", "main", true, true},
        AccessCase{"plugin:window|primary_monitor", "controller-session", true, true},
        AccessCase{"plugin:event|listen", "host-request-overlay", true, true},
        AccessCase{"plugin:opener|open_url", "main", true, true},
        // Limits and looks of a window are not the page's to change.
        AccessCase{"plugin:window|set_min_size", "main", true, false},
        AccessCase{"plugin:window|set_max_size", "main", true, false},
        AccessCase{"plugin:window|set_resizable", "controller-session", true, false},
        AccessCase{"plugin:window|set_decorations", "main", true, false},
        AccessCase{"plugin:window|set_title", "main", true, false},
        AccessCase{"plugin:window|set_fullscreen", "main", true, false},
        AccessCase{"plugin:window|maximize", "main", true, false},
        AccessCase{"plugin:window|destroy", "main", true, false},
        AccessCase{"plugin:webview|create_webview", "main", true, false},
        AccessCase{"plugin:autostart|enable", "main", true, false},
        AccessCase{"plugin:autostart|is_enabled", "main", true, false},
        // Exact names only.
        AccessCase{"plugin:window|Show", "main", true, false},
        AccessCase{"plugin:window|show ", "main", true, false},
        AccessCase{"plugin:core:window|show", "main", true, false},
        AccessCase{"plugin:window", "main", true, false},
        AccessCase{"plugin:window|show", "Main", true, false},
        // A sixth label gets no framework command at all, yet every application command.
        AccessCase{"plugin:event|listen", "settings-window", true, false},
        AccessCase{"plugin:window|show", "", true, false},
        AccessCase{"remote_settings_get", "settings-window", true, true},
        AccessCase{"remote_request_approve", "host-request-overlay", true, true},
        AccessCase{"no_such_command", "main", true, true},
        // A page from any other origin reaches nothing.
        AccessCase{"is_host_background", "main", false, false},
        AccessCase{"plugin:window|show", "main", false, false},
        AccessCase{"plugin:opener|open_url", "main", false, false}));

struct UrlCase {
  std::string url;
  bool allowed;
};

class OpenerScope : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenerScope, LetsOnlyWebMailAndPhoneAddressesOut) {
  EXPECT_EQ(opener_url_allowed(GetParam().url), GetParam().allowed) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenerScope,
                         ::testing::Values(UrlCase{"https://example.com/help", true},
                                           UrlCase{"http://example.com/", true},
                                           UrlCase{"mailto:support@example.com", true},
                                           UrlCase{"tel:+4512345678", true},
                                           UrlCase{"https://", false}, UrlCase{"file:///etc/passwd", false},
                                           UrlCase{"javascript:alert(1)", false},
                                           UrlCase{"brenvoly://app/index.html", false},
                                           UrlCase{"data:text/html,hi", false}, UrlCase{"ftp://example.com/", false},
                                           UrlCase{" https://example.com/", false}, UrlCase{"", false}));

}  // namespace
}  // namespace brenvoly
