#pragma once
// Start-at-sign-in registration: runs the program hidden in the tray when the user signs in.

#include <string>

#include "lib/expected.h"

namespace brenvoly {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // Both may be called whatever the current state; the error is a text to show.
  virtual expected<void, std::string> enable() = 0;
  virtual expected<void, std::string> disable() = 0;
};

}  // namespace brenvoly
