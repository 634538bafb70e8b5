#include "platform/memory/recording_app.h"

#include <utility>

#include "lib/runtime.h"

namespace brenvoly {

void RecordingWindow::fail(Call call, std::string text) {
  std::lock_guard lock(mutex_);
  failures_.insert_or_assign(call, std::move(text));
}

std::vector<RecordingWindow::Call> RecordingWindow::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

WindowResult RecordingWindow::perform(Call call) {
  std::lock_guard lock(mutex_);
  calls_.push_back(call);
  if (const auto failure = failures_.find(call); failure != failures_.end()) return unexpected(failure->second);
  return {};
}

RecordingApp::RecordingApp() { states_.input.attach(input_sink_); }
RecordingApp::~RecordingApp() = default;

std::shared_ptr<RecordingWindow> RecordingApp::add_window(std::string label) {
  auto window = std::make_shared<RecordingWindow>(label);
  std::lock_guard lock(mutex_);
  windows_.insert_or_assign(std::move(label), window);
  return window;
}

std::shared_ptr<Window> RecordingApp::window(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(label);
  if (found == windows_.end()) return nullptr;
  return found->second;
}

expected<void, std::string> RecordingApp::emit_to_all(std::string_view event, std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  emitted_.push_back(Event{std::string(event), std::string(payload_json)});
  if (emit_failure_) return unexpected(*emit_failure_);
  return {};
}

void RecordingApp::exit(int code) {
  // Notified under the lock: a waiter that then destroys the app cannot do so mid-notify.
  std::lock_guard lock(mutex_);
  exit_codes_.push_back(code);
  exited_.notify_all();
}

Runtime& RecordingApp::runtime() {
  std::lock_guard lock(mutex_);
  if (!runtime_) runtime_ = std::make_unique<Runtime>();
  return *runtime_;
}

void RecordingApp::fail_emit(std::string text) {
  std::lock_guard lock(mutex_);
  emit_failure_ = std::move(text);
}

std::vector<RecordingApp::Event> RecordingApp::emitted() const {
  std::lock_guard lock(mutex_);
  return emitted_;
}

std::vector<int> RecordingApp::exit_codes() const {
  std::lock_guard lock(mutex_);
  return exit_codes_;
}

bool RecordingApp::wait_for_exits(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return exited_.wait_for(lock, timeout, [&] { return exit_codes_.size() >= count; });
}

}  // namespace brenvoly
