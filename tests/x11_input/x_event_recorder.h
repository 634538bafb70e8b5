#pragma once
// A second X client that sees what the injector typed and clicked, through an input window.

#include <string>
#include <utility>
#include <vector>

#include "platform/x11/x11_display.h"
#include "x11_input/x_input_window.h"

namespace brenvoly {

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
  // Whether the server would repeat the key while it is held.
  bool key_auto_repeats(unsigned long keysym);
  // Mask of the buttons held (Button1Mask...).
  unsigned int buttons_down();
  // The pointer's root position.
  std::pair<int, int> pointer();

 private:
  X11Display display_;
  unsigned long window_ = 0;
};

}  // namespace brenvoly
