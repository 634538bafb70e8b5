#include "commands/command_call.h"

namespace brenvoly {

CommandReply::CommandReply(Sink sink) : shared_(std::make_shared<Shared>(std::move(sink))) {}

void CommandReply::answer(Outcome outcome, std::string json) const {
  if (shared_->answered.exchange(true)) return;
  shared_->sink(outcome, std::move(json));
}

}  // namespace brenvoly
