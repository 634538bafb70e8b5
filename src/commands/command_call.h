#pragma once
// One call of a command from a window of the front end, as the framework hands it over.

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace brenvoly {

// Answers a call exactly once: the first resolve or reject is delivered, any later one is
// dropped. Copies share the answer, so the framework can keep one to answer a call that
// the dispatcher did not take. May be answered from any thread; the sink takes care of
// getting the answer to the right one.
class CommandReply {
 public:
  enum class Outcome { resolved, rejected };
  using Sink = std::function<void(Outcome outcome, std::string json)>;

  explicit CommandReply(Sink sink);

  void resolve(std::string json) const { answer(Outcome::resolved, std::move(json)); }
  void reject(std::string json) const { answer(Outcome::rejected, std::move(json)); }

 private:
  struct Shared {
    explicit Shared(Sink sink) : sink(std::move(sink)) {}
    std::atomic<bool> answered{false};
    Sink sink;
  };

  void answer(Outcome outcome, std::string json) const;

  std::shared_ptr<Shared> shared_;
};

struct CommandCall {
  std::string name;
  std::string window_label;
  // The front end's argument object (camelCase keys).
  nlohmann::json arguments;
  CommandReply reply;
};

}  // namespace brenvoly
