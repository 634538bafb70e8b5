// brenvoly-input-guardian: lets go of the keys and buttons the app held down through XTest
// once the app is gone, however it ended (killed, crashed). The X server keeps XTest input
// down after the injecting client disconnects, and a key's auto-repeat setting belongs to the
// whole server, so nothing else would ever put them back.
//
// Started by the app with its display name as the only argument (empty: $DISPLAY) and the
// read end of a socket as standard input, on which the app writes one GuardianMessage per
// change. End of input means the app is gone: every key and button still down is released,
// the auto-repeat the app turned off is turned on again, and the guardian exits. It opens the
// display at start, so that it can act when the app can no longer; it is in a session of its
// own and ignores the signals that end a terminal's or a session's programs, so that they do
// not take it with the app before it has acted.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/x11/held_input.h"
#include "platform/x11/input_guardian_message.h"

namespace {

using brenvoly::GuardianMessage;
using brenvoly::HeldInput;

// Follows the app's messages until its end of the socket is closed (or fails).
HeldInput follow_app(int input) {
  HeldInput held;
  std::array<unsigned char, 64 * sizeof(GuardianMessage)> buffer{};
  std::size_t filled = 0;
  for (;;) {
    const ssize_t got = read(input, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return held;
    filled += static_cast<std::size_t>(got);
    std::size_t used = 0;
    for (; filled - used >= sizeof(GuardianMessage); used += sizeof(GuardianMessage)) {
      GuardianMessage message;
      std::memcpy(&message, buffer.data() + used, sizeof message);
      if (message.valid()) held.apply(message);
    }
    std::memmove(buffer.data(), buffer.data() + used, filled - used);
    filled -= used;
  }
}

// A key code the server refuses must not stop the release of the rest.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) std::signal(signal, SIG_IGN);
  const char* display_name = argc > 1 && argv[1][0] != '\0' ? argv[1] : nullptr;
  Display* x = XOpenDisplay(display_name);
  if (x == nullptr) {
    std::fprintf(stderr, "input guardian: cannot open the display %s\n", XDisplayName(display_name));
    return 1;
  }
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (!XTestQueryExtension(x, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "input guardian: the display %s has no XTest\n", XDisplayName(display_name));
    return 1;
  }
  XSetErrorHandler(ignore_x_error);
  const HeldInput held = follow_app(STDIN_FILENO);
  if (!held.empty()) {
    held.release(x);
    XSync(x, False);
    std::fprintf(stderr, "input guardian: the app ended holding %zu keys and %zu buttons; released them\n",
                 held.key_count(), held.button_count());
  }
  XCloseDisplay(x);
  return 0;
}
