#pragma once
// A screen-capture facility in memory for tests: monitors set by the test, captures that
// give a solid grey image of the monitor's current size, and failures on demand.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/screen_source.h"

namespace brenvoly {

class FakeScreenSource final : public ScreenSource {
 public:
  // The grey level of every captured pixel.
  static constexpr std::uint8_t grey = 0x80;

  explicit FakeScreenSource(std::vector<ScreenMonitor> monitors = {});

  void set_monitors(std::vector<ScreenMonitor> monitors);
  // Once this many more enumerations have answered, the monitors become `monitors`.
  void set_monitors_after(std::size_t enumerations, std::vector<ScreenMonitor> monitors);
  void fail_enumeration(bool failing);
  // Runs `action` once, inside the next enumeration and before it answers, on the enumerating
  // thread: puts something between a caller's check and its act.
  void run_at_next_enumeration(std::function<void()> action);
  // Every later capture fails so, or succeeds again with none.
  void fail_captures(std::optional<CaptureFailure> failure);
  // While held, captures wait (as a slow screen read does) until released.
  void hold_captures(bool held);
  // Captures that have begun, finished or not.
  std::size_t captures_begun() const { return captures_begun_; }

  std::size_t capturers_opened() const { return capturers_opened_; }

  expected<std::vector<ScreenMonitor>, std::string> monitors() override;
  expected<std::unique_ptr<ScreenCapturer>, std::string> open_capturer() override;

 private:
  class Capturer;

  // The current geometry of the monitor with this key; none when it is gone. Fails as set.
  expected<MonitorGeometry, CaptureFailure> geometry_for_capture(std::uint64_t key);

  mutable std::mutex mutex_;
  std::vector<ScreenMonitor> monitors_;
  std::optional<std::pair<std::size_t, std::vector<ScreenMonitor>>> pending_change_;
  bool enumeration_fails_ = false;
  std::function<void()> next_enumeration_action_;
  std::optional<CaptureFailure> capture_failure_;
  bool held_ = false;
  std::condition_variable released_;
  std::atomic<std::size_t> capturers_opened_{0};
  std::atomic<std::size_t> captures_begun_{0};
};

// A monitor record as a facility reports one.
ScreenMonitor fake_monitor(std::uint64_t key, std::string name, MonitorGeometry geometry, bool primary = false);

}  // namespace brenvoly
