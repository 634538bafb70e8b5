#pragma once
// A stand-in for the desktop framework in tests: windows that record what was asked of
// them and fail on demand, the events sent to the front end, and the exit codes asked for.
// It owns the managed states and in-memory platform layers; the run-time starts on first use.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control/recording_input_sink.h"
#include "lib/app_handle.h"
#include "desktop/fake_screen_source.h"
#include "lib/managed_states.h"
#include "platform/memory/memory_autostart.h"
#include "platform/memory/memory_credential_store.h"

namespace brenvoly {

class RecordingWindow final : public Window {
 public:
  enum class Call { show, hide, minimize, unminimize, set_focus };

  explicit RecordingWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  WindowResult show() override { return perform(Call::show); }
  WindowResult hide() override { return perform(Call::hide); }
  WindowResult minimize() override { return perform(Call::minimize); }
  WindowResult unminimize() override { return perform(Call::unminimize); }
  WindowResult set_focus() override { return perform(Call::set_focus); }

  // Every later call of `call` fails with `text`.
  void fail(Call call, std::string text);
  // Every call in order, failed ones included.
  std::vector<Call> calls() const;

 private:
  WindowResult perform(Call call);

  const std::string label_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::map<Call, std::string> failures_;
};

class RecordingApp final : public AppHandle {
 public:
  struct Event {
    std::string name;
    std::string payload_json;
    friend bool operator==(const Event&, const Event&) = default;
  };

  RecordingApp();
  ~RecordingApp() override;

  std::shared_ptr<RecordingWindow> add_window(std::string label);

  std::shared_ptr<Window> window(std::string_view label) override;
  expected<void, std::string> emit_to_all(std::string_view event, std::string_view payload_json) override;
  void exit(int code) override;
  bool tray_available() override { return tray_available_; }
  Autostart& autostart() override { return autostart_; }
  CredentialStore& credential_store() override { return credentials_; }
  InputSink& input_sink() override { return input_sink_; }
  ManagedStates& states() override { return states_; }
  Runtime& runtime() override;
  ScreenSource& screen_source() override { return screen_; }

  MemoryAutostart& memory_autostart() { return autostart_; }
  MemoryCredentialStore& memory_credentials() { return credentials_; }
  FakeScreenSource& fake_screen() { return screen_; }
  RecordingInputSink& recording_input() { return input_sink_; }

  void set_tray_available(bool available) { tray_available_ = available; }
  // Every later emit fails with `text` (the event is still recorded as attempted).
  void fail_emit(std::string text);
  std::vector<Event> emitted() const;

  std::vector<int> exit_codes() const;
  // Waits until at least `count` exits were asked for; false when the time ran out first.
  bool wait_for_exits(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable exited_;
  std::map<std::string, std::shared_ptr<RecordingWindow>, std::less<>> windows_;
  std::vector<Event> emitted_;
  std::optional<std::string> emit_failure_;
  std::vector<int> exit_codes_;
  bool tray_available_ = true;

  // Before the states: a running capture uses it until DesktopState stops it.
  FakeScreenSource screen_;
  // Before the states: the input state releases held input into it when it goes.
  RecordingInputSink input_sink_;
  ManagedStates states_;
  MemoryAutostart autostart_;
  MemoryCredentialStore credentials_;
  // Last, so that its tasks stop before anything they use goes away.
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace brenvoly
