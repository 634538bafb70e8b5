#include "x11_input/x_input_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace brenvoly {

expected<unsigned long, std::string> open_input_window(const X11Display& display) {
  X11ErrorTrap trap(display);
  Display* x = display.get();
  const int screen = DefaultScreen(x);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask =
      KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask;
  const Window window =
      XCreateWindow(x, display.root(), 0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen), 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  if (auto created = trap.sync(); !created) return unexpected(created.error());
  if (auto focused = raise_and_focus(display, window); !focused) {
    XDestroyWindow(x, window);
    return unexpected(focused.error());
  }
  return window;
}

expected<void, std::string> raise_and_focus(const X11Display& display, unsigned long window) {
  X11ErrorTrap trap(display);
  // Override-redirect: mapped at once, so the focus can follow in the same batch.
  XMapRaised(display.get(), window);
  XSetInputFocus(display.get(), window, RevertToParent, CurrentTime);
  return trap.sync();
}

std::optional<ObservedEvent> observe(const XEvent& event) {
  using Type = ObservedEvent::Type;
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      // XLookupKeysym takes a non-const event but only reads it.
      XKeyEvent key = event.xkey;
      return ObservedEvent{.type = event.type == KeyPress ? Type::key_press : Type::key_release,
                           .keysym = XLookupKeysym(&key, 0),
                           .x = key.x_root,
                           .y = key.y_root};
    }
    case ButtonPress:
    case ButtonRelease:
      return ObservedEvent{.type = event.type == ButtonPress ? Type::button_press : Type::button_release,
                           .button = event.xbutton.button,
                           .x = event.xbutton.x_root,
                           .y = event.xbutton.y_root};
    case MotionNotify:
      return ObservedEvent{.type = Type::motion, .x = event.xmotion.x_root, .y = event.xmotion.y_root};
    default:
      return std::nullopt;
  }
}

}  // namespace brenvoly
