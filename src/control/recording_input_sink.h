#pragma once
// The input sink of tests: records every record it is given, fails on demand, and reports
// the virtual screen and monitors it was set up with (one 1920 x 1080 monitor "screen:0:0"
// at first). Thread-safe.

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "control/input_sink.h"

namespace brenvoly {

class RecordingInputSink final : public InputSink {
 public:
  InjectResult inject(const InputRecord& record) override;
  VirtualScreen virtual_screen() override;
  expected<std::vector<MonitorInfo>, AppError> monitors() override;

  // Every record injected so far, failed ones included, in order.
  std::vector<InputRecord> records() const;
  void clear();

  // Later records for which `fails` is true are refused.
  void fail_when(std::function<bool(const InputRecord&)> fails);
  void set_virtual_screen(VirtualScreen screen);
  void set_monitors(std::vector<MonitorInfo> monitors);
  void fail_monitors(AppError error);

 private:
  mutable std::mutex mutex_;
  std::vector<InputRecord> records_;
  std::function<bool(const InputRecord&)> fails_;
  VirtualScreen screen_{.x = 0, .y = 0, .width = 1920, .height = 1080};
  std::vector<MonitorInfo> monitors_{{.id = "screen:0:0", .name = "screen", .x = 0, .y = 0, .width = 1920, .height = 1080}};
  std::optional<AppError> monitors_failure_;
};

}  // namespace brenvoly
