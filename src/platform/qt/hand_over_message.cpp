#include "platform/qt/hand_over_message.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace brenvoly {

std::string encode_hand_over(const HandOver& hand_over) {
  const nlohmann::json message = {{"arguments", hand_over.arguments}, {"cwd", hand_over.working_directory}};
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

expected<HandOver, std::string> decode_hand_over(std::string_view line) {
  const auto message = nlohmann::json::parse(line, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    return unexpected(std::string("the hand-over message is not a JSON object"));
  }
  const auto arguments = message.find("arguments");
  const auto cwd = message.find("cwd");
  if (arguments == message.end() || !arguments->is_array() ||
      !std::ranges::all_of(*arguments, [](const nlohmann::json& item) { return item.is_string(); })) {
    return unexpected(std::string("the hand-over message has no list of argument texts"));
  }
  if (cwd == message.end() || !cwd->is_string()) {
    return unexpected(std::string("the hand-over message has no working folder"));
  }
  return HandOver{arguments->get<std::vector<std::string>>(), cwd->get<std::string>()};
}

}  // namespace brenvoly
