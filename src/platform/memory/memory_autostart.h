#pragma once
// An in-memory start-at-sign-in registration for tests: remembers its state and every
// call, and fails a chosen operation on demand.

#include <optional>
#include <string>
#include <vector>

#include "platform/autostart.h"

namespace brenvoly {

class MemoryAutostart final : public Autostart {
 public:
  enum class Call { enable, disable };
  enum class Times { once, always };

  explicit MemoryAutostart(bool enabled = false) : enabled_(enabled) {}

  expected<void, std::string> enable() override;
  expected<void, std::string> disable() override;

  // The next call of `call` (once) or every one (always) fails with `text` and changes nothing.
  void fail(Call call, std::string text, Times times = Times::always);

  bool enabled() const { return enabled_; }
  // Every call in order, failed ones included.
  const std::vector<Call>& calls() const { return calls_; }

 private:
  struct Failure {
    std::string text;
    Times times;
  };

  expected<void, std::string> perform(Call call, bool enabled_after);
  std::optional<Failure>& failure_of(Call call);

  bool enabled_;
  std::vector<Call> calls_;
  std::optional<Failure> enable_failure_;
  std::optional<Failure> disable_failure_;
};

}  // namespace brenvoly
