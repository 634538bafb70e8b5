#include "commands/command_answer.h"

#include <nlohmann/json.hpp>

#include "api/app_error.h"

namespace brenvoly {

CommandAnswer null_answer() { return std::string("null"); }

CommandAnswer flag_answer(bool value) { return std::string(value ? "true" : "false"); }

unexpected<std::string> app_error_failure(const AppError& error) { return unexpected(serialize_app_error(error)); }

unexpected<std::string> text_failure(std::string_view text) { return unexpected(json_string(text)); }

std::string json_string(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace brenvoly
