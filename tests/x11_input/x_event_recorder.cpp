#include "x11_input/x_event_recorder.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <stdexcept>

namespace brenvoly {
namespace {

X11Display open_or_throw(const std::string& name) {
  auto display = X11Display::open(name);
  if (!display) throw std::runtime_error(display.error());
  return std::move(*display);
}

}  // namespace

XEventRecorder::XEventRecorder(const std::string& display_name) : display_(open_or_throw(display_name)) {
  auto window = open_input_window(display_);
  if (!window) throw std::runtime_error(window.error());
  window_ = *window;
  take();
}

XEventRecorder::~XEventRecorder() { XDestroyWindow(display_.get(), window_); }

std::vector<ObservedEvent> XEventRecorder::take() {
  Display* x = display_.get();
  XSync(x, False);
  std::vector<ObservedEvent> events;
  while (XPending(x) > 0) {
    XEvent event;
    XNextEvent(x, &event);
    if (auto observed = observe(event)) events.push_back(*observed);
  }
  return events;
}

std::vector<ObservedEvent> XEventRecorder::take_presses() {
  auto events = take();
  std::erase_if(events, [](const ObservedEvent& event) { return event.type == ObservedEvent::Type::motion; });
  return events;
}

bool XEventRecorder::key_is_down(unsigned long keysym) {
  char keys[32] = {};
  XQueryKeymap(display_.get(), keys);
  const KeyCode code = XKeysymToKeycode(display_.get(), keysym);
  return (keys[code / 8] & (1 << (code % 8))) != 0;
}

bool XEventRecorder::key_auto_repeats(unsigned long keysym) {
  XKeyboardState keyboard{};
  XGetKeyboardControl(display_.get(), &keyboard);
  const KeyCode code = XKeysymToKeycode(display_.get(), keysym);
  return keyboard.global_auto_repeat == AutoRepeatModeOn && (keyboard.auto_repeats[code / 8] & (1 << (code % 8))) != 0;
}

unsigned int XEventRecorder::buttons_down() {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_.get(), window_, &root, &child, &root_x, &root_y, &x, &y, &mask);
  return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
}

std::pair<int, int> XEventRecorder::pointer() {
  Window root = 0, child = 0;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_.get(), window_, &root, &child, &root_x, &root_y, &x, &y, &mask);
  return {root_x, root_y};
}

}  // namespace brenvoly
