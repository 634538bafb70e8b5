#include "desktop/fake_screen_source.h"

#include <algorithm>

namespace brenvoly {

class FakeScreenSource::Capturer final : public ScreenCapturer {
 public:
  explicit Capturer(FakeScreenSource& source) : source_(source) {}

  expected<ScreenImage, CaptureFailure> capture(std::uint64_t monitor_key) override {
    const auto geometry = source_.geometry_for_capture(monitor_key);
    if (!geometry) return unexpected(geometry.error());
    const std::size_t stride = std::size_t{geometry->width} * 4;
    pixels_.assign(stride * geometry->height, grey);
    return ScreenImage{pixels_.data(), geometry->width, geometry->height, stride, PixelLayout::rgbx};
  }

 private:
  FakeScreenSource& source_;
  std::vector<std::uint8_t> pixels_;
};

FakeScreenSource::FakeScreenSource(std::vector<ScreenMonitor> monitors) : monitors_(std::move(monitors)) {}

void FakeScreenSource::set_monitors(std::vector<ScreenMonitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void FakeScreenSource::set_monitors_after(std::size_t enumerations, std::vector<ScreenMonitor> monitors) {
  std::lock_guard lock(mutex_);
  pending_change_.emplace(enumerations, std::move(monitors));
}

void FakeScreenSource::fail_enumeration(bool failing) {
  std::lock_guard lock(mutex_);
  enumeration_fails_ = failing;
}

void FakeScreenSource::fail_captures(std::optional<CaptureFailure> failure) {
  std::lock_guard lock(mutex_);
  capture_failure_ = failure;
}

void FakeScreenSource::run_at_next_enumeration(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  next_enumeration_action_ = std::move(action);
}

expected<std::vector<ScreenMonitor>, std::string> FakeScreenSource::monitors() {
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    action = std::exchange(next_enumeration_action_, nullptr);
  }
  if (action) action();
  std::lock_guard lock(mutex_);
  if (enumeration_fails_) return unexpected(std::string("enumeration failed"));
  std::vector<ScreenMonitor> answer = monitors_;
  if (pending_change_ && pending_change_->first-- <= 1) {
    monitors_ = std::move(pending_change_->second);
    pending_change_.reset();
  }
  return answer;
}

expected<std::unique_ptr<ScreenCapturer>, std::string> FakeScreenSource::open_capturer() {
  ++capturers_opened_;
  return std::unique_ptr<ScreenCapturer>(std::make_unique<Capturer>(*this));
}

void FakeScreenSource::hold_captures(bool held) {
  {
    std::lock_guard lock(mutex_);
    held_ = held;
  }
  released_.notify_all();
}

expected<MonitorGeometry, CaptureFailure> FakeScreenSource::geometry_for_capture(std::uint64_t key) {
  ++captures_begun_;
  std::unique_lock lock(mutex_);
  released_.wait(lock, [this] { return !held_; });
  if (capture_failure_) return unexpected(*capture_failure_);
  const auto found = std::ranges::find(monitors_, key, &ScreenMonitor::key);
  if (found == monitors_.end() || !found->geometry) return unexpected(CaptureFailure::temporary);
  return *found->geometry;
}

ScreenMonitor fake_monitor(std::uint64_t key, std::string name, MonitorGeometry geometry, bool primary) {
  return ScreenMonitor{key, std::move(name), geometry, primary, 1.0f};
}

}  // namespace brenvoly
