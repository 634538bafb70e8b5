#pragma once
// A second X client that sees what the injector typed and clicked: a window over the whole
// screen that has the input focus and selects key, button and motion events.

#include <string>
#include <vector>

#include "platform/x11/x11_display.h"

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

class XEventRecorder {
 public:
  // Fails the calling test when the window cannot be made.
  explicit XEventRecorder(const std::string& display_name);
  ~XEventRecorder();

  // Every event that reached the window since the last call, once the server has handled
  // all that was sent before.
  std::vector<ObservedEvent> take();
  // Only the key and button events.
  std::vector<ObservedEvent> take_presses();

  bool key_is_down(unsigned long keysym);
  // Mask of the buttons held (Button1Mask...).
  unsigned int buttons_down();
  // The pointer's root position.
  std::pair<int, int> pointer();

 private:
  X11Display display_;
  unsigned long window_ = 0;
};

}  // namespace brenvoly
