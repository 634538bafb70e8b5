#include "platform/x11/x11_screen_source.h"

#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_screen_capturer.h"

namespace brenvoly {

expected<std::vector<ScreenMonitor>, std::string> X11ScreenSource::monitors() {
  std::lock_guard lock(mutex_);
  if (!display_ || display_->lost()) {
    display_.reset();
    auto opened = X11Display::open(display_name_);
    if (!opened) return unexpected(opened.error());
    display_.emplace(std::move(*opened));
  }
  return read_x11_monitors(*display_);
}

expected<std::unique_ptr<ScreenCapturer>, std::string> X11ScreenSource::open_capturer() {
  auto capturer = X11ScreenCapturer::open(display_name_);
  if (!capturer) return unexpected(capturer.error());
  return std::unique_ptr<ScreenCapturer>(std::move(*capturer));
}

}  // namespace brenvoly
