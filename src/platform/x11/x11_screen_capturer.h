#pragma once
// Captures a monitor of an X display into memory shared with the server (MIT-SHM), or
// with plain image requests when the server offers no shared memory (a remote display).
// The monitor's rectangle is read afresh for every capture; the image memory is kept from
// one capture to the next and remade only when the monitor's size changes.

#include <memory>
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

 private:
  struct SharedSegment;

  X11ScreenCapturer(X11Display display, PixelLayout layout, bool use_shared_memory);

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
};

}  // namespace brenvoly
