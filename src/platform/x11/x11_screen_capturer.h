#pragma once
// Captures a monitor of an X display into memory shared with the server (MIT-SHM), or
// with plain image requests when the server offers no shared memory (a remote display).
// The monitor's rectangle is read afresh for every capture; the image memory is kept from
// one capture to the next and remade only when the monitor's size changes. Where the server
// reports drawing (DAMAGE), a screen nothing was drawn on since is not read again: the last
// image is answered as it is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/screen_source.h"
#include "lib/expected.h"
#include "platform/x11/x11_display.h"

struct _XImage;  // Xlib's XImage

namespace brenvoly {

class X11ScreenCapturer final : public ScreenCapturer {
 public:
  // Its own connection to `display_name` ($DISPLAY when empty). Fails when the display
  // cannot be opened or its pixels are not 32-bit.
  static expected<std::unique_ptr<X11ScreenCapturer>, std::string> open(std::string_view display_name);
  ~X11ScreenCapturer() override;

  expected<ScreenImage, CaptureFailure> capture(std::uint64_t monitor_key) override;

  bool uses_shared_memory() const { return use_shared_memory_; }
  // How often the pixels were read from the server.
  std::uint64_t screen_reads() const { return screen_reads_; }

 private:
  struct SharedSegment;

  X11ScreenCapturer(X11Display display, PixelLayout layout, bool use_shared_memory);

  // Whether `area` must be read: something was drawn since the last read, or it was not the
  // area last read. Clears the drawing reported so far, before the read that shows it.
  bool must_read(const MonitorGeometry& area);
  ScreenImage current_image(const MonitorGeometry& area, bool unchanged) const;

  // An image of this size, reusing the current one when it fits.
  bool prepare_image(std::uint32_t width, std::uint32_t height);
  bool create_shared_image(std::uint32_t width, std::uint32_t height);
  bool create_plain_image(std::uint32_t width, std::uint32_t height);
  void release_image();

  X11Display display_;
  const PixelLayout layout_;
  bool use_shared_memory_;
  _XImage* image_ = nullptr;
  std::unique_ptr<SharedSegment> segment_;
  // The server's drawing reports for the root window; 0 without the extension.
  unsigned long damage_ = 0;
  int damage_event_base_ = 0;
  std::optional<MonitorGeometry> last_read_;
  std::uint64_t screen_reads_ = 0;
};

}  // namespace brenvoly
