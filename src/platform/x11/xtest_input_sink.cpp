#include "platform/x11/xtest_input_sink.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "platform/x11/x11_keysyms.h"
#include "platform/x11/x11_monitors.h"

namespace brenvoly {
namespace {

constexpr std::int32_t wheel_notch = 120;
constexpr double absolute_span = 65535;

unsigned int x_button(PointerButton button) {
  switch (button) {
    case PointerButton::left: return 1;
    case PointerButton::middle: return 2;
    case PointerButton::right: return 3;
  }
  return 1;
}

// Away from the user is "up" (4), to the right is 7.
unsigned int wheel_button(WheelAxis axis, bool positive) {
  if (axis == WheelAxis::vertical) return positive ? 4 : 5;
  return positive ? 7 : 6;
}

// The root window's pixel for an absolute 0..65535 position.
int root_pixel(std::int32_t absolute, int root_size) {
  return static_cast<int>(std::lround(absolute * (root_size - 1) / absolute_span));
}

// Keysyms of lower columns (unshifted) win over higher ones.
std::unordered_map<unsigned long, unsigned char> read_keycodes(Display* x) {
  int first = 0;
  int last = 0;
  XDisplayKeycodes(x, &first, &last);
  int per_key = 0;
  const std::unique_ptr<KeySym, decltype(&XFree)> map(XGetKeyboardMapping(x, first, last - first + 1, &per_key),
                                                      &XFree);
  std::unordered_map<unsigned long, unsigned char> keycodes;
  if (!map) return keycodes;
  for (int column = 0; column < per_key; ++column) {
    for (int code = first; code <= last; ++code) {
      const KeySym keysym = map.get()[(code - first) * per_key + column];
      if (keysym != NoSymbol) keycodes.try_emplace(keysym, static_cast<unsigned char>(code));
    }
  }
  return keycodes;
}

bool auto_repeats(Display* x, unsigned char keycode) {
  XKeyboardState keyboard{};
  XGetKeyboardControl(x, &keyboard);
  return (keyboard.auto_repeats[keycode / 8] & (1 << (keycode % 8))) != 0;
}

GuardianMessage key_change(unsigned char keycode, bool down, bool auto_repeat_was_on = false) {
  return {GuardedInput::key, keycode, static_cast<std::uint8_t>(down), static_cast<std::uint8_t>(auto_repeat_was_on)};
}

GuardianMessage button_change(unsigned int button, bool down) {
  return {GuardedInput::button, static_cast<std::uint8_t>(button), static_cast<std::uint8_t>(down), 0};
}

}  // namespace

XTestInputSink::XTestInputSink(std::string display_name, std::filesystem::path guardian_program)
    : display_name_(std::move(display_name)), guardian_program_(std::move(guardian_program)) {}

expected<X11Display*, std::string> XTestInputSink::connection() {
  if (display_ && display_->lost()) display_.reset();
  if (!display_) {
    auto opened = X11Display::open(display_name_);
    if (!opened) return unexpected(std::move(opened).error());
    display_.emplace(std::move(*opened));
    Display* x = display_->get();
    keycodes_ = read_keycodes(x);
    release_held(*display_);
    if (!guardian_) start_guardian();
    int event_base = 0;
    int error_base = 0;
    if (XRRQueryExtension(x, &event_base, &error_base)) {
      XRRSelectInput(x, display_->root(), RRScreenChangeNotifyMask);
    }
  }
  return &*display_;
}

void XTestInputSink::release_held(X11Display& display) {
  if (held_.empty()) return;
  X11ErrorTrap trap(display);
  held_.release(display.get());
  if (!trap.sync()) return;
  // Forgotten before the guardian is told: one started meanwhile must not hear of them.
  const HeldInput released = std::exchange(held_, {});
  guard(released.messages(false).all());
}

unsigned long XTestInputSink::connection_resource_for_tests() const {
  if (!display_) return 0;
  Display* x = display_->get();
  return XGContextFromGC(DefaultGC(x, DefaultScreen(x)));
}

InjectResult XTestInputSink::inject(const InputRecord& record) {
  auto display = connection();
  if (!display) return unexpected(std::move(display).error());
  X11ErrorTrap trap(**display);
  release_to_track_.reset();
  if (auto sent = send(**display, record); !sent) return sent;
  // Waits for the server, so that a refused request is this record's failure.
  auto synced = trap.sync();
  if (synced && release_to_track_) track(*release_to_track_);
  return synced;
}

InjectResult XTestInputSink::send(X11Display& display, const InputRecord& record) {
  Display* x = display.get();
  if (const auto* motion = std::get_if<PointerMotion>(&record)) {
    const int screen = DefaultScreen(x);
    XTestFakeMotionEvent(x, screen, root_pixel(motion->x, DisplayWidth(x, screen)),
                         root_pixel(motion->y, DisplayHeight(x, screen)), CurrentTime);
  } else if (const auto* change = std::get_if<ButtonChange>(&record)) {
    const unsigned int button = x_button(change->button);
    if (change->down) {
      track(button_change(button, true));
    } else {
      release_to_track_ = button_change(button, false);
    }
    XTestFakeButtonEvent(x, button, change->down ? True : False, CurrentTime);
  } else if (const auto* turn = std::get_if<WheelTurn>(&record)) {
    return turn_wheel(display, *turn);
  } else if (const auto* key = std::get_if<KeyChange>(&record)) {
    const auto keysym = keysym_for_virtual_key(key->virtual_key);
    const auto keycode = keysym ? keycodes_.find(*keysym) : keycodes_.end();
    if (keycode == keycodes_.end()) return unexpected("no key for virtual key " + std::to_string(key->virtual_key));
    if (key->down) {
      press_key(display, keycode->second);
    } else {
      release_key(display, keycode->second);
    }
  }
  return {};
}

void XTestInputSink::press_key(X11Display& display, unsigned char keycode) {
  Display* x = display.get();
  if (held_.holds_key(keycode)) {
    // The controller's own repeat: up first, so that the key types again.
    XTestFakeKeyEvent(x, keycode, False, CurrentTime);
  } else {
    const bool repeated = auto_repeats(x, keycode);
    track(key_change(keycode, true, repeated));
    if (repeated) set_auto_repeat(x, keycode, false);
  }
  XTestFakeKeyEvent(x, keycode, True, CurrentTime);
}

void XTestInputSink::release_key(X11Display& display, unsigned char keycode) {
  Display* x = display.get();
  XTestFakeKeyEvent(x, keycode, False, CurrentTime);
  if (!held_.holds_key(keycode)) return;
  if (held_.key_auto_repeated(keycode)) set_auto_repeat(x, keycode, true);
  release_to_track_ = key_change(keycode, false);
}

void XTestInputSink::track(const GuardianMessage& change) {
  held_.apply(change);
  guard({&change, 1});
}

void XTestInputSink::start_guardian() {
  if (guardian_program_.empty()) return;
  auto started = InputGuardian::start(guardian_program_, display_name_);
  if (!started) {
    std::fprintf(stderr, "warning: injected input goes unguarded: %s\n", started.error().c_str());
    return;
  }
  // One write, so that a guardian not reading yet takes all of it.
  if (auto told = started->tell(held_.messages(true).all()); !told) {
    std::fprintf(stderr, "warning: injected input goes unguarded: %s\n", told.error().reason.c_str());
    started->kill();
    return;
  }
  guardian_.emplace(std::move(*started));
}

void XTestInputSink::guard(std::span<const GuardianMessage> messages) {
  if (!guardian_) return;
  auto told = guardian_->tell(messages);
  if (told) return;
  // Killed before its socket closes: it must not let go of what this process still holds.
  guardian_->kill();
  guardian_.reset();
  if (!told.error().behind) {
    std::fprintf(stderr, "warning: injected input goes unguarded from now: %s\n", told.error().reason.c_str());
    return;
  }
  std::fprintf(stderr, "warning: the input guardian does not keep up; starting another: %s\n",
               told.error().reason.c_str());
  start_guardian();
}

void XTestInputSink::follow_screen_changes(X11Display& display) {
  Display* x = display.get();
  while (!display.lost() && XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    XRRUpdateConfiguration(&event);
  }
}

InjectResult XTestInputSink::turn_wheel(X11Display& display, const WheelTurn& turn) {
  std::int32_t& remainder = wheel_remainder_[static_cast<std::size_t>(turn.axis)];
  // In 64 bits: two large amounts of one sign must not overflow.
  const std::int64_t total = std::int64_t{remainder} + turn.amount;
  const std::int64_t clicks = total / wheel_notch;
  remainder = static_cast<std::int32_t>(total % wheel_notch);
  const unsigned int button = wheel_button(turn.axis, clicks > 0);
  for (std::int64_t i = 0; i < std::abs(clicks); ++i) {
    XTestFakeButtonEvent(display.get(), button, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), button, False, CurrentTime);
  }
  return {};
}

VirtualScreen XTestInputSink::virtual_screen() {
  auto display = connection();
  if (!display) return {};
  follow_screen_changes(**display);
  Display* x = (*display)->get();
  const int screen = DefaultScreen(x);
  return {.x = 0, .y = 0, .width = DisplayWidth(x, screen), .height = DisplayHeight(x, screen)};
}

expected<std::vector<MonitorInfo>, AppError> XTestInputSink::monitors() {
  auto display = connection();
  if (!display) return unexpected(AppError::remote_api("monitor_enumeration_failed"));
  return list_monitors(read_x11_monitors(**display));
}

}  // namespace brenvoly
