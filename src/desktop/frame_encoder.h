#pragma once
// Turns captured images into the JPEG data URLs the front end draws: baseline JPEG, no
// chroma subsampling, quality 72, the whole image at full size. One encoder per capture
// thread; it keeps its compressor and JPEG buffer from frame to frame.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "desktop/screen_source.h"
#include "lib/expected.h"

namespace brenvoly {

inline constexpr int jpeg_quality = 72;

class FrameEncoder {
 public:
  static expected<FrameEncoder, std::string> create();

  // The JPEG bytes, valid until the next call. Fails for an image the JPEG format cannot
  // hold (a side of 0 or above 65,535 pixels).
  expected<std::span<const std::uint8_t>, std::string> encode_jpeg(const ScreenImage& image);

 private:
  // The compressor's handle and buffer, released by the library's own functions.
  using Compressor = std::unique_ptr<void, int (*)(void*)>;
  using JpegBuffer = std::unique_ptr<std::uint8_t, void (*)(std::uint8_t*)>;

  explicit FrameEncoder(Compressor compressor);

  Compressor compressor_;
  JpegBuffer buffer_;
  // Room in buffer_: enough for the largest image seen so far.
  unsigned long capacity_ = 0;
};

// Replaces `url` with "data:image/jpeg;base64," and the bytes, reusing its memory.
void write_jpeg_data_url(std::string& url, std::span<const std::uint8_t> jpeg);

}  // namespace brenvoly
