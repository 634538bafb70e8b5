#include "platform/qt/permission_set.h"

#include <algorithm>
#include <span>

namespace brenvoly {
namespace {

struct CommandGroup {
  std::string_view key_prefix;
  std::span<const std::string_view> commands;
};

constexpr std::string_view app_commands[] = {
    "bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
    "version", "framework_version"};
constexpr std::string_view event_commands[] = {"emit", "emit_to", "listen", "unlisten"};
constexpr std::string_view image_commands[] = {"from_bytes", "from_path", "new", "rgba", "size"};
constexpr std::string_view menu_commands[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
    "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
    "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
    "text"};
constexpr std::string_view path_commands[] = {"basename", "dirname",  "extname", "is_absolute",
                                              "join",     "normalize", "resolve", "resolve_directory"};
constexpr std::string_view resources_commands[] = {"close"};
constexpr std::string_view tray_commands[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
    "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"};
constexpr std::string_view webview_commands[] = {"create_webview_window", "get_all_webviews",
                                                 "internal_toggle_devtools", "webview_position", "webview_size"};
constexpr std::string_view window_commands[] = {
    "center", "close", "create", "hide", "minimize", "set_always_on_top", "set_focus", "set_position", "set_size",
    "set_skip_taskbar", "show", "unminimize", "activity_name", "available_monitors", "current_monitor",
    "cursor_position", "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
    "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
    "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
    "theme", "title"};
constexpr std::string_view opener_commands[] = {"open_url", "reveal_item_in_dir"};

// Every grant holds the same windows (all five labels) and origin (local content only).
// Anything not listed, including the whole autostart group, is refused.
constexpr CommandGroup granted_commands[] = {
    {"plugin:app|", app_commands},
    {"plugin:event|", event_commands},
    {"plugin:image|", image_commands},
    {"plugin:menu|", menu_commands},
    {"plugin:path|", path_commands},
    {"plugin:resources|", resources_commands},
    {"plugin:tray|", tray_commands},
    {"plugin:webview|", webview_commands},
    {"plugin:window|", window_commands},
    {"plugin:opener|", opener_commands},
};

bool command_granted(std::string_view command) {
  const auto bar = command.find('|');
  if (bar == std::string_view::npos) return false;
  const auto prefix = command.substr(0, bar + 1);
  const auto name = command.substr(bar + 1);
  return std::ranges::any_of(granted_commands, [&](const CommandGroup& group) {
    return group.key_prefix == prefix && std::ranges::find(group.commands, name) != group.commands.end();
  });
}

bool window_granted(std::string_view label) {
  return std::ranges::find(app_window_labels, label) != app_window_labels.end();
}

}  // namespace

bool is_framework_command(std::string_view command) { return command.starts_with(framework_command_prefix); }

expected<void, std::string> check_command_access(std::string_view command, const CallOrigin& origin) {
  if (!origin.app_content) {
    return unexpected("command `" + std::string(command) + "` is not allowed from this page's origin");
  }
  if (is_framework_command(command) && !(command_granted(command) && window_granted(origin.window_label))) {
    return unexpected("command `" + std::string(command) + "` is not allowed for window `" +
                      std::string(origin.window_label) + "`");
  }
  return {};
}

bool opener_url_allowed(std::string_view url) {
  constexpr std::string_view allowed_prefixes[] = {"mailto:", "tel:", "http://", "https://"};
  return std::ranges::any_of(allowed_prefixes, [&](std::string_view prefix) {
    return url.size() > prefix.size() && url.starts_with(prefix);
  });
}

}  // namespace brenvoly
