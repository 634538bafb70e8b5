#pragma once
// The screen-capture facility of an X desktop: monitors from RandR over one shared
// connection (opened on first use, again after the server went away), and capturers with
// connections of their own.

#include <mutex>
#include <optional>
#include <string>

#include "desktop/screen_source.h"
#include "platform/x11/x11_display.h"

namespace brenvoly {

class X11ScreenSource final : public ScreenSource {
 public:
  // $DISPLAY when `display_name` is empty.
  explicit X11ScreenSource(std::string display_name = {}) : display_name_(std::move(display_name)) {}

  expected<std::vector<ScreenMonitor>, std::string> monitors() override;
  expected<std::unique_ptr<ScreenCapturer>, std::string> open_capturer() override;

 private:
  const std::string display_name_;
  std::mutex mutex_;
  std::optional<X11Display> display_;
};

}  // namespace brenvoly
