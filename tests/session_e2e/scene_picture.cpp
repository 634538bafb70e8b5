#include "session_e2e/scene_picture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <memory>
#include <utility>

namespace brenvoly {
namespace {

// Rows of glyphs: each line of text is `line` pixels high, its glyphs `glyph` wide with
// `glyph_rows` pixels of ink; a scene scrolls the page by `scroll` pixels.
constexpr int line = 18;
constexpr int glyph = 8;
constexpr int glyph_rows = 12;
constexpr int scroll = 7;

std::uint64_t mixed(std::uint64_t value) {  // splitmix64's finaliser: a cheap, fixed hash
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

struct Rgb {
  unsigned red, green, blue;
};

// The page at (x, y), y within one page height: glyph rows in the middle columns over a
// gradient, a gap now and then as between words and paragraphs. The gradient climbs more than
// one step every `scroll` rows on screens up to 1400 pixels high, so no row repeats.
Rgb page_colour(int x, int y, int width, int height) {
  const Rgb ground{static_cast<unsigned>(60 + 180 * x / width), static_cast<unsigned>(40 + 200 * y / height),
                   static_cast<unsigned>(200 - 120 * x / width)};
  const int row = y / line;
  const int in_row = y % line;
  const int column = x / glyph;
  const bool text_column = x > width / 8 && x < width * 7 / 8;
  const std::uint64_t cell = mixed(static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint32_t>(column));
  if (!text_column || in_row >= glyph_rows || cell % 7 == 0 || mixed(row) % 9 == 0) return ground;
  // Glyph: ink on some of its 6x12 dots, chosen by the cell's hash two bits per dot row.
  const int dot_x = x % glyph;
  if (dot_x >= 6) return ground;
  const std::uint64_t bits = mixed(cell) >> ((in_row / 2) * 5);
  const bool ink = ((bits >> (dot_x / 2)) & 1) != 0;
  return ink ? Rgb{20, 20, static_cast<unsigned>(40 + row % 5 * 30)} : Rgb{245, 245, 240};
}

unsigned long pixel_of(const Visual& visual, const Rgb& colour) {
  const auto place = [](unsigned value, unsigned long mask) {
    return (static_cast<unsigned long>(value) << std::countr_zero(mask)) & mask;
  };
  return place(colour.red, visual.red_mask) | place(colour.green, visual.green_mask) |
         place(colour.blue, visual.blue_mask);
}

}  // namespace

expected<ScenePicture, std::string> ScenePicture::create(const X11Display& display, unsigned long window, int width,
                                                         int height) {
  Display* x = display.get();
  const int screen = DefaultScreen(x);
  Visual* visual = DefaultVisual(x, screen);
  const int depth = DefaultDepth(x, screen);
  if (visual->c_class != TrueColor || (depth != 24 && depth != 32) || visual->red_mask != 0xff0000 ||
      visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
    return unexpected(std::string("the busy picture needs a 24-bit true-colour screen"));
  }
  const auto ximage_deleter = [](XImage* image) { XDestroyImage(image); };
  // XDestroyImage frees the pixel buffer too, so it comes from malloc.
  auto* data = static_cast<char*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
  if (data == nullptr) return unexpected(std::string("no memory for the busy picture"));
  std::unique_ptr<XImage, decltype(ximage_deleter)> image(
      XCreateImage(x, visual, depth, ZPixmap, 0, data, width, height, 32, 0), ximage_deleter);
  if (!image) {
    std::free(data);
    return unexpected(std::string("cannot make the busy picture's image"));
  }
  for (int y = 0; y < height; ++y) {
    for (int column = 0; column < width; ++column) {
      XPutPixel(image.get(), column, y, pixel_of(*visual, page_colour(column, y, width, height)));
    }
  }
  const Pixmap texture = XCreatePixmap(x, window, width, 2 * height, depth);
  GC gc = XCreateGC(x, texture, 0, nullptr);
  XPutImage(x, texture, gc, image.get(), 0, 0, 0, 0, width, height);
  XPutImage(x, texture, gc, image.get(), 0, 0, 0, height, width, height);
  XFreeGC(x, gc);
  return ScenePicture(display, window, width, height, texture);
}

ScenePicture::ScenePicture(const X11Display& display, unsigned long window, int width, int height,
                           unsigned long pixmap)
    : display_(display),
      window_(window),
      width_(width),
      height_(height),
      texture_(pixmap),
      gc_(XCreateGC(display.get(), window, 0, nullptr)) {}

ScenePicture::ScenePicture(ScenePicture&& other) noexcept
    : display_(other.display_),
      window_(other.window_),
      width_(other.width_),
      height_(other.height_),
      texture_(std::exchange(other.texture_, 0)),
      gc_(std::exchange(other.gc_, nullptr)) {}

ScenePicture::~ScenePicture() {
  if (gc_ != nullptr) XFreeGC(display_.get(), gc_);
  if (texture_ != 0) XFreePixmap(display_.get(), texture_);
}

void ScenePicture::show(std::uint16_t number, const Box& hole) {
  Display* x = display_.get();
  Region outside = XCreateRegion();
  XRectangle whole{0, 0, static_cast<unsigned short>(width_), static_cast<unsigned short>(height_)};
  XUnionRectWithRegion(&whole, outside, outside);
  Region inside = XCreateRegion();
  XRectangle cut{static_cast<short>(hole.left), static_cast<short>(hole.top),
                 static_cast<unsigned short>(hole.right - hole.left), static_cast<unsigned short>(hole.bottom - hole.top)};
  XUnionRectWithRegion(&cut, inside, inside);
  XSubtractRegion(outside, inside, outside);
  XSetRegion(x, gc_, outside);
  XDestroyRegion(inside);
  XDestroyRegion(outside);
  const int offset = static_cast<int>(number) * scroll % height_;
  XCopyArea(x, texture_, window_, gc_, 0, offset, width_, height_, 0, 0);
}

}  // namespace brenvoly
