#pragma once
// The pixels of the last encoded capture, so that a capture showing the same picture can
// reuse that frame's JPEG instead of encoding it again. The copy is kept packed (no row
// padding) and its memory is reused from capture to capture.

#include <cstdint>
#include <vector>

#include "desktop/screen_source.h"

namespace brenvoly {

class PreviousPicture {
 public:
  // Whether `image` differs from the remembered picture; it is remembered from now on.
  // Compares and copies in one pass, copying only the rows that differ; an image its capturer
  // marks unchanged is not compared.
  bool replace(const ScreenImage& image);
  // Remembers nothing, so the next capture counts as changed.
  void forget();

 private:
  std::vector<std::uint8_t> pixels_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  PixelLayout layout_ = PixelLayout::bgrx;
  bool remembered_ = false;
};

}  // namespace brenvoly
