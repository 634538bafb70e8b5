#pragma once
// Calls a command the way the framework does and keeps what the call was answered.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "commands/command_call.h"
#include "commands/dispatch_command.h"
#include "lib/app_handle.h"
#include "support/patience.h"

namespace brenvoly {

struct Answer {
  CommandReply::Outcome outcome;
  std::string json;
  std::thread::id thread;
};

class AnswerRecorder {
 public:
  CommandCall call(std::string name, nlohmann::json arguments) {
    return CommandCall{std::move(name), "main", std::move(arguments),
                       CommandReply([this](CommandReply::Outcome outcome, std::string json) {
                         // Notified under the lock, so the recorder cannot go away mid-notify.
                         std::lock_guard lock(mutex_);
                         answers_.push_back({outcome, std::move(json), std::this_thread::get_id()});
                         answered_.notify_all();
                       })};
  }

  std::optional<Answer> wait_for_answer(std::chrono::milliseconds timeout = patience) {
    std::unique_lock lock(mutex_);
    if (!answered_.wait_for(lock, timeout, [&] { return !answers_.empty(); })) return std::nullopt;
    return answers_.front();
  }

  std::vector<Answer> answers() const {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<Answer> answers_;
};

// The answer of a synchronous command, given before dispatch_command returns.
inline Answer call_sync(AppHandle& app, std::string name, nlohmann::json arguments) {
  AnswerRecorder recorder;
  const bool known = dispatch_command(app, recorder.call(std::move(name), std::move(arguments)));
  const auto answers = recorder.answers();
  if (!known || answers.size() != 1) throw std::logic_error("the command was not answered at once");
  return answers.front();
}

}  // namespace brenvoly
