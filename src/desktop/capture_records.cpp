#include "desktop/capture_records.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "json/codec.h"

namespace brenvoly {
namespace {

// Printable ASCII without quote or backslash reads the same inside a JSON string.
bool needs_no_escaping(std::string_view text) {
  return std::ranges::all_of(text, [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

}  // namespace

// Written by hand: a frame's data URL is a megabyte or more on the main thread, and a
// Base64 text goes in with one copy instead of a character-by-character escape.
std::string capture_frame_to_json(const CaptureFrame& frame, std::optional<std::uint32_t> shown_picture) {
  const bool shown = shown_picture == frame.picture;
  std::string out;
  out.reserve((shown ? 0 : frame.data_url.size()) + 112);
  out += "{\"capturedAtMs\":";
  out += std::to_string(frame.captured_at_ms);
  out += ",\"width\":";
  out += std::to_string(frame.width);
  out += ",\"height\":";
  out += std::to_string(frame.height);
  out += ",\"picture\":";
  out += std::to_string(frame.picture);
  out += ",\"dataUrl\":";
  if (shown) {
    out += "\"\"";
  } else if (needs_no_escaping(frame.data_url)) {
    out += '"';
    out += frame.data_url;
    out += '"';
  } else {
    json::append_json_string(out, frame.data_url);
  }
  out += '}';
  return out;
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
