#pragma once
// The link of the input chain that remembers what it let through as pressed, so that all of
// it can be released later: a key or button joins its set after its press was injected and
// leaves it after its release was injected; a failed injection changes nothing. A key also
// keeps when the controller last pressed it, so that one whose events stopped can be let go.

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "control/input_sink.h"

namespace brenvoly {

// Virtual-key code to when the controller last sent its press.
using PressedKeys = std::unordered_map<std::uint16_t, std::chrono::steady_clock::time_point>;

class PressedInputTracker final : public InputSink {
 public:
  // The sets are the caller's (the input state's, under its lock); `now` is when the event
  // being injected came.
  PressedInputTracker(PressedKeys& keys, std::unordered_set<std::string>& buttons, InputSink& next,
                      std::chrono::steady_clock::time_point now)
      : keys_(keys), buttons_(buttons), next_(next), now_(now) {}

  InjectResult inject(const InputRecord& record) override;
  VirtualScreen virtual_screen() override { return next_.virtual_screen(); }
  expected<std::vector<MonitorInfo>, AppError> monitors() override { return next_.monitors(); }

  // Injects a release for every held key, then every held button, ignoring failures, and
  // empties both sets.
  void release_all();
  // Injects a release for every key last pressed at or before `limit`, ignoring failures,
  // and forgets them.
  void release_keys_pressed_by(std::chrono::steady_clock::time_point limit);

 private:
  PressedKeys& keys_;
  std::unordered_set<std::string>& buttons_;
  InputSink& next_;
  std::chrono::steady_clock::time_point now_;
};

}  // namespace brenvoly
