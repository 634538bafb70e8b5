#pragma once
// An owned connection to an X server, and the error policy every connection of this
// process shares: Xlib's default handlers end the process on the first protocol error or
// lost connection, ours turn both into values the caller can check.
//
// A connection is used by one thread at a time; the errors its requests raise are reported
// to the thread that syncs with the server.
//
// Xlib's own header is left to the files that make requests: its macros (None, Bool,
// Status) break other headers, GoogleTest's among them.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "lib/expected.h"

struct _XDisplay;  // Xlib's Display

namespace brenvoly {

class X11Display {
 public:
  // Opens the display `name`, or $DISPLAY when `name` is empty. The error names the
  // display that could not be opened.
  static expected<X11Display, std::string> open(std::string_view name = {});

  X11Display(X11Display&&) noexcept;
  X11Display& operator=(X11Display&&) noexcept;
  ~X11Display();

  _XDisplay* get() const { return display_; }
  // The default screen's root window (an X Window id).
  unsigned long root() const;
  // True once the server went away; every later request on this connection fails.
  bool lost() const;

 private:
  X11Display(_XDisplay* display, std::unique_ptr<std::atomic<bool>> lost);

  _XDisplay* display_ = nullptr;
  // Set by Xlib's lost-connection hook; on the heap so that moves keep its address.
  std::unique_ptr<std::atomic<bool>> lost_;
};

// Collects the X errors that requests of this thread raise on one connection, from its
// creation until `sync` or its end; errors of other connections go to whoever handled them
// before. Traps may nest; the innermost one for the connection collects.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(const X11Display& display);
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  ~X11ErrorTrap();

  // Waits until the server has handled every request made so far; fails with the text of
  // the first error raised since the trap was set (or since the previous sync), or when
  // the connection is lost.
  expected<void, std::string> sync();

 private:
  friend struct X11ErrorTraps;

  const X11Display& display_;
  X11ErrorTrap* outer_;
  std::string first_error_;
};

}  // namespace brenvoly
