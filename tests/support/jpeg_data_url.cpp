#include "support/jpeg_data_url.h"

#include <turbojpeg.h>

#include <memory>

namespace brenvoly {
namespace {

expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.size() % 4 != 0) return unexpected(std::string("Base64 length is not a multiple of 4"));
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=') {
      if (i + 2 < text.size()) return unexpected(std::string("padding before the end"));
      break;
    }
    const auto value = alphabet.find(text[i]);
    if (value == std::string_view::npos) return unexpected("not Base64: " + std::string(1, text[i]));
    bits = bits << 6 | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return bytes;
}

}  // namespace

expected<RgbImage, std::string> decode_jpeg_data_url(std::string_view url) {
  constexpr std::string_view prefix = "data:image/jpeg;base64,";
  if (!url.starts_with(prefix)) return unexpected(std::string("no JPEG data URL prefix"));
  auto jpeg = decode_base64(url.substr(prefix.size()));
  if (!jpeg) return unexpected(jpeg.error());

  std::unique_ptr<void, int (*)(void*)> decompressor(tjInitDecompress(), tjDestroy);
  RgbImage image;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(decompressor.get(), jpeg->data(), jpeg->size(), &image.width, &image.height, &subsampling,
                          &colorspace) != 0) {
    return unexpected(std::string(tjGetErrorStr2(decompressor.get())));
  }
  if (subsampling != TJSAMP_444) return unexpected(std::string("chroma is subsampled"));
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  if (tjDecompress2(decompressor.get(), jpeg->data(), jpeg->size(), image.pixels.data(), image.width, 0, image.height,
                    TJPF_RGB, 0) != 0) {
    return unexpected(std::string(tjGetErrorStr2(decompressor.get())));
  }
  return image;
}

}  // namespace brenvoly
