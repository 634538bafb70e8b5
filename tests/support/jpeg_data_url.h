#pragma once
// Reading back the frames the capture hands out: a "data:image/jpeg;base64," URL decoded
// to RGB pixels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/expected.h"

namespace brenvoly {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // 3 bytes a pixel, rows top-down

  struct Rgb {
    int red, green, blue;
  };
  Rgb at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

// Fails unless the URL has the JPEG data prefix, valid Base64 and a decodable baseline JPEG.
expected<RgbImage, std::string> decode_jpeg_data_url(std::string_view url);

}  // namespace brenvoly
