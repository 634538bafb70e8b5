#pragma once
// The link of the input chain that remembers what it let through as pressed, so that all of
// it can be released later: a key or button joins its set after its press was injected and
// leaves it after its release was injected; a failed injection changes nothing.

#include <cstdint>
#include <string>
#include <unordered_set>

#include "control/input_sink.h"

namespace brenvoly {

class PressedInputTracker final : public InputSink {
 public:
  // The sets are the caller's (the input state's, under its lock).
  PressedInputTracker(std::unordered_set<std::uint16_t>& keys, std::unordered_set<std::string>& buttons,
                      InputSink& next)
      : keys_(keys), buttons_(buttons), next_(next) {}

  InjectResult inject(const InputRecord& record) override;
  VirtualScreen virtual_screen() override { return next_.virtual_screen(); }
  expected<std::vector<MonitorInfo>, AppError> monitors() override { return next_.monitors(); }

  // Injects a release for every held key, then every held button, ignoring failures, and
  // empties both sets.
  void release_all();

 private:
  std::unordered_set<std::uint16_t>& keys_;
  std::unordered_set<std::string>& buttons_;
  InputSink& next_;
};

}  // namespace brenvoly
