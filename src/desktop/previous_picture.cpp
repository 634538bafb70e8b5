#include "desktop/previous_picture.h"

#include <cstring>

namespace brenvoly {

bool PreviousPicture::replace(const ScreenImage& image) {
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 4;
  const bool same_shape =
      remembered_ && image.width == width_ && image.height == height_ && image.layout == layout_;
  if (same_shape && image.unchanged) return false;
  if (!same_shape) {
    pixels_.resize(row_bytes * image.height);
    width_ = image.width;
    height_ = image.height;
    layout_ = image.layout;
  }
  bool changed = !same_shape;
  remembered_ = true;
  // An empty picture has no rows, and no buffer to copy them into.
  if (row_bytes == 0) return changed;
  for (std::uint32_t row = 0; row < image.height; ++row) {
    const std::uint8_t* source = image.pixels + row * image.stride;
    std::uint8_t* kept = pixels_.data() + row * row_bytes;
    // A changed area is usually a few rows: the rest are compared, not rewritten.
    if (same_shape && std::memcmp(kept, source, row_bytes) == 0) continue;
    std::memcpy(kept, source, row_bytes);
    changed = true;
  }
  return changed;
}

void PreviousPicture::forget() { remembered_ = false; }

}  // namespace brenvoly
