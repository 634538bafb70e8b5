#pragma once
// The capture records the front end receives, with their JSON writers.

#include <cstdint>
#include <optional>
#include <string>

namespace brenvoly {

struct CaptureFrame {
  std::uint64_t captured_at_ms = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // "data:image/jpeg;base64," and the JPEG bytes.
  std::string data_url;
  // Numbers the picture: captures showing the same picture share it, and no other picture of
  // this process ever has it.
  std::uint32_t picture = 0;

  friend bool operator==(const CaptureFrame&, const CaptureFrame&) = default;
};

struct CaptureStats {
  bool running = false;
  std::uint64_t captured_frames = 0;
  std::uint64_t encoded_frames = 0;
  std::uint64_t dropped_frames = 0;
  std::uint32_t queue_depth = 0;
  double capture_fps = 0;
  double encode_fps = 0;
  std::optional<std::string> last_error_code;

  friend bool operator==(const CaptureStats&, const CaptureStats&) = default;
};

// Compact JSON: capturedAtMs, width, height, picture, dataUrl. The data URL is left empty when
// the reader already shows `shown_picture` and it is this frame's: an unchanged screen then
// costs the reader no picture to carry, parse and compare.
std::string capture_frame_to_json(const CaptureFrame& frame, std::optional<std::uint32_t> shown_picture = {});
// Compact JSON: running, capturedFrames, encodedFrames, droppedFrames, queueDepth,
// captureFps, encodeFps, lastErrorCode (null when there is none).
std::string capture_stats_to_json(const CaptureStats& stats);

}  // namespace brenvoly
