#pragma once
// The frames waiting for the front end: at most two, the newest wins. Filled by the capture
// thread, emptied by the frame command; frames move in and out, their data URLs are never
// copied.

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "desktop/capture_records.h"

namespace brenvoly {

class FrameQueue {
 public:
  static constexpr std::size_t capacity = 2;

  struct Taken {
    std::optional<CaptureFrame> frame;
    std::size_t dropped = 0;  // older frames discarded with it
  };

  FrameQueue() { frames_.reserve(capacity); }

  // Answers whether the oldest frame was dropped to make room.
  bool push(CaptureFrame frame);
  // The newest frame; older ones are dropped, so the front end never goes back in time.
  Taken take_newest();
  std::size_t size() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<CaptureFrame> frames_;  // oldest first
};

}  // namespace brenvoly
