#include "desktop/capture_worker.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>

#include "desktop/frame_encoder.h"
#include "desktop/frame_queue.h"
#include "desktop/monitor_list.h"
#include "desktop/previous_picture.h"

namespace brenvoly {

struct CaptureCounters {
  std::atomic<std::uint64_t> captured{0};
  std::atomic<std::uint64_t> encoded{0};
  std::atomic<std::uint64_t> dropped{0};
};

// What the worker record and its thread share.
struct CaptureShared {
  FrameQueue queue;
  CaptureCounters counters;
  // The codes are fixed texts, so the last one is kept as a pointer to it.
  std::atomic<const char*> last_error_code{nullptr};
  // The thread waits here between frames; a stop wakes it at once.
  std::mutex pause_mutex;
  std::condition_variable_any pause;
};

namespace {

constexpr const char* selected_monitor_unavailable = "selected_monitor_unavailable";
constexpr const char* capture_temporarily_unavailable = "capture_temporarily_unavailable";
constexpr const char* preview_encode_failed = "preview_encode_failed";

// Picture numbers come from one count for the whole process, so that a picture of an earlier
// capture (another monitor, before a pause) is never taken for one of the current capture.
std::atomic<std::uint32_t> last_picture_number{0};

std::uint64_t unix_time_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

// One thread's capture state: the capturer is opened on first use and again after it
// broke (the X connection went away).
class CaptureCycle {
 public:
  CaptureCycle(ScreenSource& screen, std::uint64_t monitor_key, CaptureShared& shared)
      : screen_(screen), monitor_key_(monitor_key), shared_(shared), encoder_(FrameEncoder::create()) {}

  void run_once() {
    const auto image = capture();
    if (!image) {
      shared_.last_error_code = capture_temporarily_unavailable;
      return;
    }
    ++shared_.counters.captured;
    if (!encode(*image)) {
      shared_.last_error_code = preview_encode_failed;
      return;
    }
    ++shared_.counters.encoded;
    // Read after the encoding, as the front end expects.
    const std::uint64_t captured_at = unix_time_ms();
    if (shared_.queue.push(CaptureFrame{captured_at, image->width, image->height, data_url_, picture_})) {
      ++shared_.counters.dropped;
    }
  }

 private:
  // Leaves the image's data URL in data_url_. A picture identical to the last one keeps the
  // data URL it had: the same bytes a fresh encoding would give, at a fraction of the cost.
  bool encode(const ScreenImage& image) {
    if (!previous_.replace(image) && !data_url_.empty()) return true;
    if (encoder_) {
      if (const auto jpeg = encoder_->encode_jpeg(image)) {
        write_jpeg_data_url(data_url_, *jpeg);
        picture_ = ++last_picture_number;
        return true;
      }
    }
    previous_.forget();
    data_url_.clear();
    return false;
  }

  std::optional<ScreenImage> capture() {
    if (!capturer_) {
      auto opened = screen_.open_capturer();
      if (!opened) return std::nullopt;
      capturer_ = std::move(*opened);
    }
    const auto image = capturer_->capture(monitor_key_);
    if (image) return *image;
    if (image.error() == CaptureFailure::permanent) capturer_.reset();
    return std::nullopt;
  }

  ScreenSource& screen_;
  const std::uint64_t monitor_key_;
  CaptureShared& shared_;
  expected<FrameEncoder, std::string> encoder_;
  PreviousPicture previous_;
  std::string data_url_;
  std::uint32_t picture_ = 0;  // the number of the picture in data_url_
  std::unique_ptr<ScreenCapturer> capturer_;
};

void run_capture_worker(std::stop_token stop, ScreenSource& screen, const std::string& monitor_id,
                        std::uint32_t frame_rate, const std::shared_ptr<CaptureShared>& shared,
                        std::promise<bool>& selected) {
  pthread_setname_np(pthread_self(), capture_thread_name);
  const auto monitor = select_monitor(screen, monitor_id);
  if (!monitor) {
    shared->last_error_code = selected_monitor_unavailable;
    selected.set_value(false);
    return;
  }
  selected.set_value(true);

  CaptureCycle cycle(screen, monitor->key, *shared);
  const auto period = frame_period(frame_rate);
  while (!stop.stop_requested()) {
    const auto cycle_start = std::chrono::steady_clock::now();
    cycle.run_once();
    std::unique_lock lock(shared->pause_mutex);
    shared->pause.wait_until(lock, stop, cycle_start + period, [] { return false; });
  }
}

}  // namespace

std::chrono::nanoseconds frame_period(std::uint32_t frame_rate) {
  return std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(1.0 / frame_rate));
}

expected<std::unique_ptr<CaptureWorker>, AppError> CaptureWorker::start(ScreenSource& screen, std::string monitor_id,
                                                                          std::uint32_t frame_rate) {
  auto shared = std::make_shared<CaptureShared>();
  std::promise<bool> selected;
  std::future<bool> selection = selected.get_future();
  std::jthread thread;
  try {
    // The thread owns its copies of the id, the shared part and the promise.
    thread = std::jthread(
        [&screen, frame_rate, shared, id = std::move(monitor_id), selected = std::move(selected)](
            std::stop_token stop) mutable { run_capture_worker(stop, screen, id, frame_rate, shared, selected); });
  } catch (const std::system_error&) {
    return unexpected(AppError::remote_api("capture_worker_start_failed"));
  }
  const auto started = std::chrono::steady_clock::now();
  if (!selection.get()) return unexpected(AppError::remote_api(selected_monitor_unavailable));
  return std::unique_ptr<CaptureWorker>(new CaptureWorker(std::move(shared), started, std::move(thread)));
}

CaptureWorker::CaptureWorker(std::shared_ptr<CaptureShared> shared, std::chrono::steady_clock::time_point started,
                             std::jthread thread)
    : shared_(std::move(shared)), started_(started), thread_(std::move(thread)) {}

CaptureWorker::~CaptureWorker() = default;

std::optional<CaptureFrame> CaptureWorker::take_latest_frame() {
  FrameQueue::Taken taken = shared_->queue.take_newest();
  shared_->counters.dropped += taken.dropped;
  return std::move(taken.frame);
}

CaptureStats CaptureWorker::stats() const {
  const double seconds =
      std::max(std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(), 0.001);
  const std::uint64_t captured = shared_->counters.captured;
  const std::uint64_t encoded = shared_->counters.encoded;
  const char* last_error = shared_->last_error_code;
  return CaptureStats{.running = true,
                      .captured_frames = captured,
                      .encoded_frames = encoded,
                      .dropped_frames = shared_->counters.dropped,
                      .queue_depth = static_cast<std::uint32_t>(shared_->queue.size()),
                      .capture_fps = static_cast<double>(captured) / seconds,
                      .encode_fps = static_cast<double>(encoded) / seconds,
                      .last_error_code = last_error ? std::optional<std::string>(last_error) : std::nullopt};
}

}  // namespace brenvoly
