#pragma once
// The picture the screen probe keeps on its window: eight colour cells and a strip showing a
// 16-bit code. Only filled rectangles, so that a redraw costs the server next to nothing.
// The layout is the probe's protocol; x_screen_probe.cpp describes it.

#include <array>
#include <cstdint>
#include <string>

#include "lib/expected.h"
#include "platform/x11/x11_display.h"

struct _XGC;  // Xlib's graphics context

namespace brenvoly {

// A rectangle on the window; right and bottom edges exclusive.
struct Box {
  int left, top, right, bottom;
};

class ScreenPattern {
 public:
  // Pixel values of the colours the pattern uses, in the screen's default colour map.
  struct Palette {
    std::array<unsigned long, 8> cells{};  // row by row
    unsigned long backing = 0;
    unsigned long bit_set = 0;
    unsigned long bit_clear = 0;
  };

  static expected<Palette, std::string> allocate_palette(const X11Display& display);

  ScreenPattern(const X11Display& display, unsigned long window, int width, int height, const Palette& palette);
  ScreenPattern(const ScreenPattern&) = delete;
  ScreenPattern& operator=(const ScreenPattern&) = delete;
  ~ScreenPattern();

  // The whole picture, with `code` in the strip.
  void paint(std::uint16_t code);
  // The strip alone.
  void draw_code(std::uint16_t code);
  // Where the strip lies.
  static Box strip();

 private:
  const X11Display& display_;
  unsigned long window_;
  int width_;
  int height_;
  Palette palette_;
  _XGC* gc_;
};

}  // namespace brenvoly
