#include "platform/memory/memory_autostart.h"

#include <utility>

namespace brenvoly {

expected<void, std::string> MemoryAutostart::enable() { return perform(Call::enable, true); }

expected<void, std::string> MemoryAutostart::disable() { return perform(Call::disable, false); }

void MemoryAutostart::fail(Call call, std::string text, Times times) {
  failure_of(call) = Failure{std::move(text), times};
}

expected<void, std::string> MemoryAutostart::perform(Call call, bool enabled_after) {
  calls_.push_back(call);
  if (std::optional<Failure>& failure = failure_of(call)) {
    std::string text = failure->text;
    if (failure->times == Times::once) failure.reset();
    return unexpected(std::move(text));
  }
  enabled_ = enabled_after;
  return {};
}

std::optional<MemoryAutostart::Failure>& MemoryAutostart::failure_of(Call call) {
  return call == Call::enable ? enable_failure_ : disable_failure_;
}

}  // namespace brenvoly
