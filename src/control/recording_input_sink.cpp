#include "control/recording_input_sink.h"

namespace brenvoly {

InjectResult RecordingInputSink::inject(const InputRecord& record) {
  std::lock_guard lock(mutex_);
  records_.push_back(record);
  if (fails_ && fails_(record)) return unexpected(std::string("refused by the test"));
  return {};
}

VirtualScreen RecordingInputSink::virtual_screen() {
  std::lock_guard lock(mutex_);
  return screen_;
}

expected<std::vector<MonitorInfo>, AppError> RecordingInputSink::monitors() {
  std::lock_guard lock(mutex_);
  if (monitors_failure_) return unexpected(*monitors_failure_);
  return monitors_;
}

std::vector<InputRecord> RecordingInputSink::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

void RecordingInputSink::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

void RecordingInputSink::fail_when(std::function<bool(const InputRecord&)> fails) {
  std::lock_guard lock(mutex_);
  fails_ = std::move(fails);
}

void RecordingInputSink::set_virtual_screen(VirtualScreen screen) {
  std::lock_guard lock(mutex_);
  screen_ = screen;
}

void RecordingInputSink::set_monitors(std::vector<MonitorInfo> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void RecordingInputSink::fail_monitors(AppError error) {
  std::lock_guard lock(mutex_);
  monitors_failure_ = std::move(error);
}

}  // namespace brenvoly
