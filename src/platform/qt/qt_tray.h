#pragma once
// The application icon and the tray, as the setup hook asks for them.

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "lib/setup_app.h"

namespace brenvoly {

class QtShell;

class QtTray final : public IconsAndTray {
 public:
  explicit QtTray(QtShell& shell);
  ~QtTray() override;

  expected<RgbaImage, std::string> decode_app_icon() override;
  expected<void, std::string> set_window_icon(std::string_view window_label, const RgbaImage& icon) override;
  expected<void, std::string> build_tray(const TraySpec& tray, const RgbaImage& icon) override;

 private:
  QtShell& shell_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::function<void(std::string_view)> on_menu_event_;
};

}  // namespace brenvoly
