#include "session_e2e/screen_pattern.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

namespace brenvoly {
namespace {

struct Rgb {
  unsigned short red, green, blue;
};

constexpr int columns = 4;
constexpr int rows = 2;
constexpr std::array<Rgb, columns * rows> cell_colours{{
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255},
    {255, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 0, 0},
}};
constexpr Rgb backing_colour{128, 128, 128};
constexpr Rgb bit_set_colour{255, 255, 255};
constexpr Rgb bit_clear_colour{0, 0, 0};

// Below the band at the top where the app's own windows may sit.
constexpr int bits = 16;
constexpr int square = 32;
constexpr int strip_x = 64;
constexpr int strip_y = 160;
constexpr int margin = 16;

constexpr Box squares_box{strip_x, strip_y, strip_x + bits * square, strip_y + square};
constexpr Box strip_box{squares_box.left - margin, squares_box.top - margin, squares_box.right + margin,
                        squares_box.bottom + margin};

// What of `outer` lies outside `inner`: above, below, left and right of it, some maybe empty.
std::array<XRectangle, 4> around(const Box& outer, const Box& inner) {
  const auto rectangle = [](int left, int top, int right, int bottom) {
    return XRectangle{static_cast<short>(left), static_cast<short>(top),
                      static_cast<unsigned short>(std::max(0, right - left)),
                      static_cast<unsigned short>(std::max(0, bottom - top))};
  };
  return {rectangle(outer.left, outer.top, outer.right, inner.top),
          rectangle(outer.left, inner.bottom, outer.right, outer.bottom),
          rectangle(outer.left, inner.top, inner.left, inner.bottom),
          rectangle(inner.right, inner.top, outer.right, inner.bottom)};
}

expected<unsigned long, std::string> allocate(Display* x, const Rgb& colour) {
  // Xlib colours have 16 bits a channel; 257 maps 0..255 onto 0..65535.
  XColor wanted{.pixel = 0,
                .red = static_cast<unsigned short>(colour.red * 257),
                .green = static_cast<unsigned short>(colour.green * 257),
                .blue = static_cast<unsigned short>(colour.blue * 257),
                .flags = DoRed | DoGreen | DoBlue,
                .pad = 0};
  if (XAllocColor(x, DefaultColormap(x, DefaultScreen(x)), &wanted) == 0) {
    return unexpected("cannot allocate the colour " + std::to_string(colour.red) + "," + std::to_string(colour.green) +
                      "," + std::to_string(colour.blue));
  }
  return wanted.pixel;
}

}  // namespace

expected<ScreenPattern::Palette, std::string> ScreenPattern::allocate_palette(const X11Display& display) {
  Palette palette;
  for (std::size_t i = 0; i < cell_colours.size(); ++i) {
    auto pixel = allocate(display.get(), cell_colours[i]);
    if (!pixel) return unexpected(pixel.error());
    palette.cells[i] = *pixel;
  }
  for (auto [target, colour] : {std::pair{&palette.backing, backing_colour}, std::pair{&palette.bit_set, bit_set_colour},
                                std::pair{&palette.bit_clear, bit_clear_colour}}) {
    auto pixel = allocate(display.get(), colour);
    if (!pixel) return unexpected(pixel.error());
    *target = *pixel;
  }
  return palette;
}

ScreenPattern::ScreenPattern(const X11Display& display, unsigned long window, int width, int height,
                             const Palette& palette)
    : display_(display),
      window_(window),
      width_(width),
      height_(height),
      palette_(palette),
      gc_(XCreateGC(display.get(), window, 0, nullptr)) {}

ScreenPattern::~ScreenPattern() { XFreeGC(display_.get(), gc_); }

// Every pixel is written once, with its final colour, so that a client reading the screen
// meanwhile (the capturer) never catches a picture half drawn: the cells leave the strip out,
// the strip's grey frame leaves the squares out.
void ScreenPattern::paint(std::uint16_t code) {
  Display* x = display_.get();
  auto outside_strip = around({0, 0, width_, height_}, strip_box);
  XSetClipRectangles(x, gc_, 0, 0, outside_strip.data(), static_cast<int>(outside_strip.size()), Unsorted);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      // Edges rounded down, so that the cells tile the window whatever its size.
      const int left = column * width_ / columns;
      const int top = row * height_ / rows;
      XSetForeground(x, gc_, palette_.cells[row * columns + column]);
      XFillRectangle(x, window_, gc_, left, top, (column + 1) * width_ / columns - left,
                     (row + 1) * height_ / rows - top);
    }
  }
  XSetClipMask(x, gc_, None);
  draw_code(code);
}

Box ScreenPattern::strip() { return strip_box; }

void ScreenPattern::draw_code(std::uint16_t code) {
  Display* x = display_.get();
  auto frame = around(strip_box, squares_box);
  XSetForeground(x, gc_, palette_.backing);
  XFillRectangles(x, window_, gc_, frame.data(), static_cast<int>(frame.size()));
  std::vector<XRectangle> set;
  std::vector<XRectangle> clear;
  for (int i = 0; i < bits; ++i) {
    const bool bit = (code >> (bits - 1 - i)) & 1U;  // most significant first
    (bit ? set : clear)
        .push_back({static_cast<short>(squares_box.left + i * square), static_cast<short>(squares_box.top), square,
                    square});
  }
  XSetForeground(x, gc_, palette_.bit_set);
  XFillRectangles(x, window_, gc_, set.data(), static_cast<int>(set.size()));
  XSetForeground(x, gc_, palette_.bit_clear);
  XFillRectangles(x, window_, gc_, clear.data(), static_cast<int>(clear.size()));
}

}  // namespace brenvoly
