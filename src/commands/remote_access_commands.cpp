#include "commands/remote_access_commands.h"

#include <nlohmann/json.hpp>

#include "api/app_error.h"
#include "auth/remembered_target.h"
#include "commands/command_arguments.h"
#include "connection/connection_rules.h"
#include "lib/app_handle.h"

namespace brenvoly {
namespace {

constexpr std::size_t partner_id_length = 9;
constexpr std::size_t access_code_length = 8;

}  // namespace

CommandAnswer remote_target_remember_command(AppHandle& app, const CommandArguments& arguments) {
  const std::string partner_id = keep_ascii_digits(arguments.get<std::string>("partnerId"));
  if (partner_id.size() != partner_id_length) {
    return app_error_failure(AppError::invalid_connection_request("A valid 9-digit partner ID is required."));
  }
  const std::string passcode = normalize_access_code(arguments.get<std::string>("passcode"));
  if (passcode.size() != access_code_length) {
    return app_error_failure(AppError::invalid_connection_request("A valid 8-character access code is required."));
  }
  if (auto written = write_remembered_target(app.credential_store(), partner_id, passcode); !written) {
    return app_error_failure(written.error());
  }
  return null_answer();
}

CommandAnswer remote_target_remembered_command(AppHandle& app, const CommandArguments&) {
  const auto stored = read_remembered_target(app.credential_store());
  if (!stored) return app_error_failure(stored.error());
  // Never null: what is not stored is an empty text.
  nlohmann::ordered_json target;
  target["partnerId"] = stored->partner_id.value_or("");
  target["passcode"] = stored->passcode.value_or("");
  return target.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace brenvoly
