#include "desktop/capture_records.h"

#include <nlohmann/json.hpp>

namespace brenvoly {

// ordered_json keeps the keys in the order written here.
std::string capture_frame_to_json(const CaptureFrame& frame) {
  nlohmann::ordered_json out;
  out["capturedAtMs"] = frame.captured_at_ms;
  out["width"] = frame.width;
  out["height"] = frame.height;
  out["dataUrl"] = frame.data_url;
  return out.dump();
}

std::string capture_stats_to_json(const CaptureStats& stats) {
  nlohmann::ordered_json out;
  out["running"] = stats.running;
  out["capturedFrames"] = stats.captured_frames;
  out["encodedFrames"] = stats.encoded_frames;
  out["droppedFrames"] = stats.dropped_frames;
  out["queueDepth"] = stats.queue_depth;
  out["captureFps"] = stats.capture_fps;
  out["encodeFps"] = stats.encode_fps;
  out["lastErrorCode"] = stats.last_error_code ? nlohmann::ordered_json(*stats.last_error_code) : nullptr;
  return out.dump();
}

}  // namespace brenvoly
