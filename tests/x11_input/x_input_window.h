#pragma once
// The window through which a test client sees input: override-redirect over the whole root
// window, raised, with the input focus, selecting key, button, motion and exposure events;
// and what one of its events tells.
//
// Xlib's header stays out (see x11_display.h): events come in as its XEvent union.

#include <optional>
#include <string>

#include "lib/expected.h"
#include "platform/x11/x11_display.h"

union _XEvent;  // Xlib's XEvent

namespace brenvoly {

struct ObservedEvent {
  enum class Type { key_press, key_release, button_press, button_release, motion };
  Type type;
  unsigned long keysym = 0;  // keys: the unshifted keysym
  unsigned int button = 0;   // buttons
  int x = 0;                 // root position of the pointer
  int y = 0;
  friend bool operator==(const ObservedEvent&, const ObservedEvent&) = default;
};

// Creates, maps and focuses the window; fails with the X error text.
expected<unsigned long, std::string> open_input_window(const X11Display& display);
// Puts the window back on top of all others and gives it the focus again.
expected<void, std::string> raise_and_focus(const X11Display& display, unsigned long window);
// Key, button and motion events; none for the others (exposure among them).
std::optional<ObservedEvent> observe(const _XEvent& event);

}  // namespace brenvoly
