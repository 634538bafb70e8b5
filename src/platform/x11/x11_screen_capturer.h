#pragma once
// Captures a monitor of an X display into memory shared with the server (MIT-SHM), or
// with plain image requests when the server offers no shared memory (a remote display).
// The monitor's rectangle is read afresh for every capture; the image memory is kept from
// one capture to the next and remade only when the monitor's size changes. Where the server
// reports drawing (DAMAGE), a screen nothing was drawn on since is not read again: the last
// image is answered as it is. A server may fail to report a change, so the screen is read
// anyway once `full_read_interval` has passed since the last read; where it offers no drawing
// reports, or refuses them, every capture reads.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/screen_source.h"
#include "lib/expected.h"
#include "platform/x11/x11_display.h"

struct _XImage;  // Xlib's XImage

namespace brenvoly {

// The longest a screen with no reported drawing goes unread.
inline constexpr std::chrono::seconds full_read_interval{1};

struct X11CaptureOptions {
  // The monotonic clock, read once a capture.
  std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
  // Throws the server's drawing reports away, as a server that fails to send them: for tests.
  bool lose_drawing_reports = false;
};

class X11ScreenCapturer final : public ScreenCapturer {
 public:
  // Its own connection to `display_name` ($DISPLAY when empty). Fails when the display
  // cannot be opened or its pixels are not 32-bit.
  static expected<std::unique_ptr<X11ScreenCapturer>, std::string> open(std::string_view display_name,
                                                                       X11CaptureOptions options = {});
  ~X11ScreenCapturer() override;

  expected<ScreenImage, CaptureFailure> capture(std::uint64_t monitor_key) override;

  bool uses_shared_memory() const { return use_shared_memory_; }
  // Whether the server reports drawing to this capturer; without, every capture reads.
  bool uses_drawing_reports() const { return damage_ != 0; }
  // How often the pixels were read from the server.
  std::uint64_t screen_reads() const { return screen_reads_; }

 private:
  struct SharedSegment;

  X11ScreenCapturer(X11Display display, PixelLayout layout, bool use_shared_memory, X11CaptureOptions options);

  // Asks the server for drawing reports on the root window; none when it refuses.
  void watch_drawing();
  // Whether `area` must be read at `now`: something was drawn since the last read, it was not
  // the area last read, or the last read is `full_read_interval` old. Clears the drawing
  // reported so far, before the read that shows it.
  bool must_read(const MonitorGeometry& area, std::chrono::steady_clock::time_point now);
  ScreenImage current_image(const MonitorGeometry& area, bool unchanged) const;

  // An image of this size, reusing the current one when it fits.
  bool prepare_image(std::uint32_t width, std::uint32_t height);
  bool create_shared_image(std::uint32_t width, std::uint32_t height);
  bool create_plain_image(std::uint32_t width, std::uint32_t height);
  void release_image();

  X11Display display_;
  const PixelLayout layout_;
  const X11CaptureOptions options_;
  bool use_shared_memory_;
  _XImage* image_ = nullptr;
  std::unique_ptr<SharedSegment> segment_;
  // The server's drawing reports for the root window; 0 without the extension.
  unsigned long damage_ = 0;
  int damage_event_base_ = 0;
  std::optional<MonitorGeometry> last_read_;
  std::chrono::steady_clock::time_point last_read_at_;
  std::uint64_t screen_reads_ = 0;
};

}  // namespace brenvoly
