#include "support/awaited_command.h"

#include <stdexcept>
#include <utility>

namespace brenvoly {

using Json = nlohmann::json;

Answer awaited_answer(AppHandle& app, std::string name, Json arguments, std::chrono::milliseconds timeout) {
  AnswerRecorder recorder;
  const std::string command = name;
  if (!dispatch_command(app, recorder.call(std::move(name), std::move(arguments)))) {
    throw std::runtime_error("unknown command " + command);
  }
  auto answer = recorder.wait_for_answer(timeout);
  if (!answer) throw std::runtime_error(command + " was not answered");
  return std::move(*answer);
}

namespace {

Json answer_with(CommandReply::Outcome expected, AppHandle& app, std::string name, Json arguments) {
  const std::string command = name;
  const Answer answer = awaited_answer(app, std::move(name), std::move(arguments));
  if (answer.outcome != expected) {
    const char* const got = answer.outcome == CommandReply::Outcome::resolved ? " resolved: " : " rejected: ";
    throw std::runtime_error(command + got + answer.json);
  }
  return Json::parse(answer.json);
}

}  // namespace

Json call_resolved(AppHandle& app, std::string name, Json arguments) {
  return answer_with(CommandReply::Outcome::resolved, app, std::move(name), std::move(arguments));
}

Json call_rejected(AppHandle& app, std::string name, Json arguments) {
  return answer_with(CommandReply::Outcome::rejected, app, std::move(name), std::move(arguments));
}

}  // namespace brenvoly
