#pragma once
// One running capture: a thread that captures one monitor at a steady rate, encodes each
// image to a JPEG data URL and queues it, with the counters and the last error the
// statistics show. Destroying the worker stops its thread and waits for it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "api/app_error.h"
#include "desktop/capture_records.h"
#include "desktop/screen_source.h"
#include "lib/expected.h"

namespace brenvoly {

struct CaptureShared;

class CaptureWorker {
 public:
  // Starts the thread and waits until it has selected its monitor: a thread whose own
  // selection fails has ended, and its error ("selected_monitor_unavailable") is
  // answered here. Fails with "capture_worker_start_failed" when no thread can be started.
  // `screen` must outlive the worker.
  static expected<std::unique_ptr<CaptureWorker>, AppError> start(ScreenSource& screen, std::string monitor_id,
                                                                   std::uint32_t frame_rate);

  CaptureWorker(const CaptureWorker&) = delete;
  CaptureWorker& operator=(const CaptureWorker&) = delete;
  ~CaptureWorker();

  // The newest queued frame, by move; older queued frames are dropped and counted.
  std::optional<CaptureFrame> take_latest_frame();
  CaptureStats stats() const;

 private:
  CaptureWorker(std::shared_ptr<CaptureShared> shared, std::chrono::steady_clock::time_point started,
                std::jthread thread);

  std::shared_ptr<CaptureShared> shared_;
  std::chrono::steady_clock::time_point started_;
  // Last: stopped and joined before the rest goes away.
  std::jthread thread_;
};

// The pause between the starts of two captures: 1/rate s, to the nearest nanosecond.
std::chrono::nanoseconds frame_period(std::uint32_t frame_rate);

// The Linux thread name ("brenvoly-capture" cut to the 15 bytes Linux keeps).
inline constexpr char capture_thread_name[] = "brenvoly-captur";

}  // namespace brenvoly
