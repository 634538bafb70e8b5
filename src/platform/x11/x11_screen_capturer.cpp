#include "platform/x11/x11_screen_capturer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/x11/x11_monitors.h"

namespace brenvoly {
namespace {

struct FreeWithX {
  void operator()(void* data) const { XFree(data); }
};

int bits_per_pixel(Display* display, int depth) {
  int count = 0;
  std::unique_ptr<XPixmapFormatValues, FreeWithX> formats(XListPixmapFormats(display, &count));
  for (int i = 0; i < count; ++i) {
    if (formats.get()[i].depth == depth) return formats.get()[i].bits_per_pixel;
  }
  return 0;
}

// Where red, green and blue sit in a 32-bit pixel of the root window, as bytes in memory.
std::optional<PixelLayout> root_pixel_layout(Display* display) {
  const int screen = DefaultScreen(display);
  if (bits_per_pixel(display, DefaultDepth(display, screen)) != 32) return std::nullopt;
  const Visual* visual = DefaultVisual(display, screen);
  if (visual->green_mask != 0x00ff00) return std::nullopt;
  const bool least_significant_first = ImageByteOrder(display) == LSBFirst;
  if (visual->red_mask == 0xff0000 && visual->blue_mask == 0x0000ff) {
    return least_significant_first ? PixelLayout::bgrx : PixelLayout::xrgb;
  }
  if (visual->red_mask == 0x0000ff && visual->blue_mask == 0xff0000) {
    return least_significant_first ? PixelLayout::rgbx : PixelLayout::xbgr;
  }
  return std::nullopt;
}

}  // namespace

struct X11ScreenCapturer::SharedSegment {
  XShmSegmentInfo info{};
};

expected<std::unique_ptr<X11ScreenCapturer>, std::string> X11ScreenCapturer::open(std::string_view display_name,
                                                                                 X11CaptureOptions options) {
  auto display = X11Display::open(display_name);
  if (!display) return unexpected(display.error());
  const auto layout = root_pixel_layout(display->get());
  if (!layout) return unexpected(std::string("the X display's pixels are not 32-bit RGB"));
  const bool shared_memory = XShmQueryExtension(display->get());
  return std::unique_ptr<X11ScreenCapturer>(
      new X11ScreenCapturer(std::move(*display), *layout, shared_memory, std::move(options)));
}

X11ScreenCapturer::X11ScreenCapturer(X11Display display, PixelLayout layout, bool use_shared_memory,
                                     X11CaptureOptions options)
    : display_(std::move(display)),
      layout_(layout),
      options_(std::move(options)),
      use_shared_memory_(use_shared_memory),
      segment_(std::make_unique<SharedSegment>()) {
  watch_drawing();
}

void X11ScreenCapturer::watch_drawing() {
  int error_base = 0;
  if (!XDamageQueryExtension(display_.get(), &damage_event_base_, &error_base)) return;
  // One report each time the drawn region stops being empty; must_read empties it. A refusal
  // would otherwise go unseen, and no report would ever come.
  X11ErrorTrap trap(display_);
  const unsigned long damage = XDamageCreate(display_.get(), display_.root(), XDamageReportNonEmpty);
  if (trap.sync()) damage_ = damage;
}

X11ScreenCapturer::~X11ScreenCapturer() {
  release_image();
  if (damage_ != 0 && !display_.lost()) XDamageDestroy(display_.get(), damage_);
}

bool X11ScreenCapturer::must_read(const MonitorGeometry& area, std::chrono::steady_clock::time_point now) {
  if (damage_ == 0) return true;
  Display* display = display_.get();
  bool drawn = false;
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    drawn = drawn || (event.type == damage_event_base_ + XDamageNotify && !options_.lose_drawing_reports);
  }
  // Emptied before the read, so that drawing during or after it is reported again.
  if (drawn) XDamageSubtract(display, damage_, None, None);
  return drawn || last_read_ != area || now - last_read_at_ >= full_read_interval;
}

expected<ScreenImage, CaptureFailure> X11ScreenCapturer::capture(std::uint64_t monitor_key) {
  const auto failure = [this] {
    return unexpected(display_.lost() ? CaptureFailure::permanent : CaptureFailure::temporary);
  };
  const auto geometry = read_x11_monitor_geometry(display_, monitor_key);
  if (!geometry || !*geometry) return failure();
  const MonitorGeometry& area = **geometry;
  if (!prepare_image(area.width, area.height)) return failure();
  const auto now = options_.clock();
  if (!must_read(area, now)) return current_image(area, true);

  last_read_.reset();
  X11ErrorTrap trap(display_);
  const bool answered =
      use_shared_memory_
          ? XShmGetImage(display_.get(), display_.root(), image_, area.x, area.y, AllPlanes) != 0
          : XGetSubImage(display_.get(), display_.root(), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap,
                         image_, 0, 0) != nullptr;
  // A monitor reaching past the screen's edge is refused by the server (BadMatch).
  if (!trap.sync() || !answered) return failure();
  ++screen_reads_;
  last_read_ = area;
  last_read_at_ = now;
  return current_image(area, false);
}

ScreenImage X11ScreenCapturer::current_image(const MonitorGeometry& area, bool unchanged) const {
  return ScreenImage{reinterpret_cast<const std::uint8_t*>(image_->data), area.width, area.height,
                     static_cast<std::size_t>(image_->bytes_per_line), layout_, unchanged};
}

bool X11ScreenCapturer::prepare_image(std::uint32_t width, std::uint32_t height) {
  if (image_ != nullptr && static_cast<std::uint32_t>(image_->width) == width &&
      static_cast<std::uint32_t>(image_->height) == height) {
    return true;
  }
  release_image();
  if (width == 0 || height == 0) return false;
  // The server refuses shared memory it cannot reach (another host, another IPC
  // namespace): plain requests from then on.
  if (use_shared_memory_ && create_shared_image(width, height)) return true;
  use_shared_memory_ = false;
  return create_plain_image(width, height);
}

bool X11ScreenCapturer::create_shared_image(std::uint32_t width, std::uint32_t height) {
  XShmSegmentInfo& segment = segment_->info;
  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                  nullptr, &segment, width, height);
  if (image == nullptr) return false;
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  bool attached = false;
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
    X11ErrorTrap trap(display_);
    XShmAttach(display, &segment);
    attached = trap.sync().has_value();
  }
  // Marked for removal now: the kernel frees it once both sides have detached, even if
  // this process ends abruptly.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return false;
  }
  image_ = image;
  return true;
}

bool X11ScreenCapturer::create_plain_image(std::uint32_t width, std::uint32_t height) {
  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                               nullptr, width, height, 32, 0);
  if (image == nullptr) return false;
  // Freed by XDestroyImage, which releases the data with free().
  image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * height));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  image_ = image;
  return true;
}

void X11ScreenCapturer::release_image() {
  if (image_ == nullptr) return;
  if (use_shared_memory_) {
    XShmSegmentInfo& segment = segment_->info;
    if (!display_.lost()) {
      XShmDetach(display_.get(), &segment);
      XSync(display_.get(), False);
    }
    image_->data = nullptr;
    shmdt(segment.shmaddr);
  }
  XDestroyImage(image_);
  image_ = nullptr;
}

}  // namespace brenvoly
