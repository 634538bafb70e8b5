#pragma once
// The busy pictures the screen probe shows for a whole screen that changes: a page of
// text-like glyph rows over a colour gradient, scrolled further down for each scene number,
// so that every scene differs from the one before it in every row, and a JPEG of it costs
// about what a busy desktop costs. The texture is drawn once into a server-side pixmap;
// showing a scene is one copy on the server.

#include <cstdint>
#include <string>

#include "lib/expected.h"
#include "platform/x11/x11_display.h"
#include "session_e2e/screen_pattern.h"

struct _XGC;  // Xlib's graphics context

namespace brenvoly {

class ScenePicture {
 public:
  // Fails when the screen is not a 24- or 32-bit true-colour one.
  static expected<ScenePicture, std::string> create(const X11Display& display, unsigned long window, int width,
                                                    int height);
  ScenePicture(ScenePicture&&) noexcept;
  ScenePicture& operator=(ScenePicture&&) = delete;
  ScenePicture(const ScenePicture&) = delete;
  ~ScenePicture();

  // Copies scene `number` onto the window, leaving out `hole`, so that what the caller draws
  // there is written once.
  void show(std::uint16_t number, const Box& hole);

 private:
  ScenePicture(const X11Display& display, unsigned long window, int width, int height, unsigned long pixmap);

  const X11Display& display_;
  unsigned long window_;
  int width_;
  int height_;
  unsigned long texture_;  // width x 2*height: the page twice, so that any scroll is one copy
  _XGC* gc_;
};

}  // namespace brenvoly
