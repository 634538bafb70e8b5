#include "x11_input/x_event_recorder.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
  Display* x = display_.get();
  const int screen = DefaultScreen(x);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  window_ = XCreateWindow(x, display_.root(), 0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XMapRaised(x, window_);
  XSync(x, False);
  XSetInputFocus(x, window_, RevertToParent, CurrentTime);
  XSync(x, False);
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
    switch (event.type) {
      case KeyPress:
      case KeyRelease:
        events.push_back({.type = event.type == KeyPress ? ObservedEvent::Type::key_press
                                                         : ObservedEvent::Type::key_release,
                          .keysym = XLookupKeysym(&event.xkey, 0),
                          .x = event.xkey.x_root,
                          .y = event.xkey.y_root});
        break;
      case ButtonPress:
      case ButtonRelease:
        events.push_back({.type = event.type == ButtonPress ? ObservedEvent::Type::button_press
                                                            : ObservedEvent::Type::button_release,
                          .button = event.xbutton.button,
                          .x = event.xbutton.x_root,
                          .y = event.xbutton.y_root});
        break;
      case MotionNotify:
        events.push_back({.type = ObservedEvent::Type::motion, .x = event.xmotion.x_root, .y = event.xmotion.y_root});
        break;
      default:
        break;
    }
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
