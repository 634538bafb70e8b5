// Asks an X window to close the way a window manager does when its close button is pressed:
// a WM_PROTOCOLS message carrying WM_DELETE_WINDOW. The app tests run under Xvfb without a
// window manager, so they send it themselves.
//
//   wm_delete_window WINDOW_ID        (the server comes from DISPLAY)
//
// Exits 0 once sent, 3 when no window has that id (any more), 1 on any other failure, 2 on bad
// arguments.

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int no_such_window = 3;

// Xlib's own handler ends the program on any error; this one keeps the first for the exit code.
int first_error = Success;
int keep_first_error(Display*, XErrorEvent* error) {
  if (first_error == Success) first_error = error->error_code;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s WINDOW_ID\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long window = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || window == 0) {
    std::fprintf(stderr, "not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  XSetErrorHandler(keep_first_error);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  if (first_error == BadWindow) {
    std::fprintf(stderr, "no window 0x%lx\n", window);
    return no_such_window;
  }
  return sent != 0 && first_error == Success ? 0 : 1;
}
