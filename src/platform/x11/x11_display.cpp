#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace brenvoly {

// The process-wide X error handler and the traps it reports to.
struct X11ErrorTraps {
  static int handle(Display* display, XErrorEvent* event);
};

namespace {

XErrorHandler handler_before_ours = nullptr;
XIOErrorHandler io_handler_before_ours = nullptr;
thread_local X11ErrorTrap* innermost_trap = nullptr;

std::mutex our_displays_mutex;
std::vector<Display*> our_displays;

bool is_ours(Display* display) {
  std::lock_guard lock(our_displays_mutex);
  return std::ranges::find(our_displays, display) != our_displays.end();
}

// One entry only: a connection opened meanwhile may have been given the same address.
void forget(Display* display) {
  std::lock_guard lock(our_displays_mutex);
  if (const auto found = std::ranges::find(our_displays, display); found != our_displays.end()) {
    our_displays.erase(found);
  }
}

// A broken connection: Xlib's default handler reports it and ends the process. For ours
// the handler returns, and then the connection's exit hook below, which returns too: Xlib
// marks the connection dead and its later requests fail instead.
int handle_io_error(Display* display) {
  if (is_ours(display)) return 0;
  return io_handler_before_ours(display);
}

void on_connection_lost(Display*, void* lost) { *static_cast<std::atomic<bool>*>(lost) = true; }

std::string describe(Display* display, const XErrorEvent& event) {
  char text[160] = {};
  XGetErrorText(display, event.error_code, text, sizeof text);
  return std::string(text) + " (request " + std::to_string(event.request_code) + "." +
         std::to_string(event.minor_code) + ")";
}

// Before any other Xlib call of this process: connections are shared by threads (Xlib's
// own locks), and errors must never reach the default handler.
void prepare_xlib() {
  static std::once_flag prepared;
  std::call_once(prepared, [] {
    XInitThreads();
    handler_before_ours = XSetErrorHandler(X11ErrorTraps::handle);
    io_handler_before_ours = XSetIOErrorHandler(handle_io_error);
  });
}

}  // namespace

int X11ErrorTraps::handle(Display* display, XErrorEvent* event) {
  for (X11ErrorTrap* trap = innermost_trap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_.get() != display) continue;
    if (trap->first_error_.empty()) trap->first_error_ = describe(display, *event);
    return 0;
  }
  // An error of ours that no one waits for is dropped; other connections (the toolkit's)
  // keep the policy they had.
  if (is_ours(display)) return 0;
  return handler_before_ours(display, event);
}

expected<X11Display, std::string> X11Display::open(std::string_view name) {
  prepare_xlib();
  const std::string display_name(name);
  Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
  if (display == nullptr) {
    const char* from_environment = std::getenv("DISPLAY");
    const std::string shown = !display_name.empty() ? display_name : from_environment ? from_environment : "";
    return unexpected("cannot open X display \"" + shown + "\"");
  }
  auto lost = std::make_unique<std::atomic<bool>>(false);
  XSetIOErrorExitHandler(display, on_connection_lost, lost.get());
  {
    std::lock_guard lock(our_displays_mutex);
    our_displays.push_back(display);
  }
  return X11Display(display, std::move(lost));
}

X11Display::X11Display(Display* display, std::unique_ptr<std::atomic<bool>> lost)
    : display_(display), lost_(std::move(lost)) {}

X11Display::X11Display(X11Display&& other) noexcept
    : display_(std::exchange(other.display_, nullptr)), lost_(std::move(other.lost_)) {}

X11Display& X11Display::operator=(X11Display&& other) noexcept {
  if (this != &other) {
    X11Display old(std::move(*this));
    display_ = std::exchange(other.display_, nullptr);
    lost_ = std::move(other.lost_);
  }
  return *this;
}

X11Display::~X11Display() {
  if (display_ == nullptr) return;
  XCloseDisplay(display_);
  forget(display_);
}

unsigned long X11Display::root() const { return DefaultRootWindow(display_); }

bool X11Display::lost() const { return *lost_; }

X11ErrorTrap::X11ErrorTrap(const X11Display& display) : display_(display), outer_(innermost_trap) {
  innermost_trap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
  // Errors of requests still in flight belong to this trap, not to whoever comes next.
  if (!display_.lost()) XSync(display_.get(), False);
  innermost_trap = outer_;
}

expected<void, std::string> X11ErrorTrap::sync() {
  if (!display_.lost()) XSync(display_.get(), False);
  if (display_.lost()) return unexpected(std::string("the X server connection was lost"));
  if (first_error_.empty()) return {};
  return unexpected(std::exchange(first_error_, {}));
}

}  // namespace brenvoly
