#pragma once
// The setup hook, run once at start after the main window exists: the trusted roots made ready
// off the main thread, the window icon, the start-at-sign-in registration, a minimised or
// background start, and the tray.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

class AppHandle;

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4 bytes, row by row
};

struct TrayMenuItem {
  std::string_view id;
  std::string_view text;
};

struct TraySpec {
  std::string_view tooltip;
  std::span<const TrayMenuItem> items;  // in menu order
  std::function<void(std::string_view item_id)> on_menu_event;
};

// What the hook needs of the desktop shell beyond the application handle; errors are texts.
class IconsAndTray {
 public:
  virtual ~IconsAndTray() = default;
  // The application icon built into the program.
  virtual expected<RgbaImage, std::string> decode_app_icon() = 0;
  virtual expected<void, std::string> set_window_icon(std::string_view window_label, const RgbaImage& icon) = 0;
  // Builds the menu items in order, then the menu, then the icon; the tray stays for the
  // life of the process.
  virtual expected<void, std::string> build_tray(const TraySpec& tray, const RgbaImage& icon) = 0;
};

inline constexpr std::string_view tray_tooltip = "Brenvoly Remote";
inline constexpr std::string_view open_tray_item_id = "open-brenvoly-remote";
inline constexpr std::string_view exit_tray_item_id = "exit-brenvoly-remote";

// `command_line` is the process's argument list (for the background start). An error ends
// the program through the shell's setup-failure stop.
expected<void, std::string> setup_app(AppHandle& app, IconsAndTray& shell, std::span<const std::string> command_line);

// The tray menu's handler: the two item ids, matched exactly; any other id does nothing.
void on_tray_menu_event(AppHandle& app, std::string_view item_id);

}  // namespace brenvoly
