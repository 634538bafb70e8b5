#include "commands/connection_request_commands.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "commands/remote_command_frame.h"
#include "connection/connection_rules.h"
#include "remote_api/access_code_records.h"
#include "remote_api/request_records.h"
#include "remote_api/session_records.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Task<CommandAnswer> remote_requests_command(AppHandle& app, CommandArguments arguments) {
  const bool incoming = arguments.get<bool>("incoming");
  co_return co_await run_remote_command(app, DeviceProofUse::none, [incoming](const RemoteCallContext& context) {
    return relay_call<std::vector<RequestOut>>(
        context, RemoteCall{HttpMethod::get, incoming ? "requests/incoming" : "requests/outgoing"});
  });
}

Task<CommandAnswer> remote_request_create_command(AppHandle& app, CommandArguments arguments) {
  const std::string& target = arguments.get<std::string>("targetPublicDeviceId");
  const std::string passcode = normalize_passcode(arguments.get<std::string>("passcode"));
  const std::string& mode = arguments.get<std::string>("requestedMode");
  const auto& permissions = arguments.get<std::vector<std::string>>("requestedPermissions");
  co_return co_await run_remote_command(app, DeviceProofUse::read, [&](const RemoteCallContext& context) -> RemoteReply {
    const auto validation = send_call<PasscodeValidationOut>(
        context, RemoteCall{HttpMethod::post, "passcodes/validate",
                            Json{{"passcode", passcode}, {"target_public_device_id", target}}});
    if (!validation) return unexpected(validation.error());
    if (!validation->valid) return unexpected(AppError::remote_unavailable());
    if (!validation->authorization_nonce) return unexpected(AppError::invalid_response("Missing authorization nonce"));
    return relay_call<RequestOut>(context, RemoteCall{HttpMethod::post, "requests",
                                                      Json{{"authorization_nonce", *validation->authorization_nonce},
                                                           {"requested_mode", mode},
                                                           {"requested_permissions", permissions},
                                                           {"target_public_device_id", target}}});
  });
}

Task<CommandAnswer> remote_request_approve_command(AppHandle& app, CommandArguments arguments) {
  const std::string& request_id = arguments.get<std::string>("requestId");
  const Json body_keys{
      {"assessment_mode", optional_text(arguments.get<std::optional<std::string>>("assessmentMode"))},
      {"granted_permissions", arguments.get<std::vector<std::string>>("grantedPermissions")},
      {"institution_policy_reference", nullptr},
      {"student_consent", arguments.get<bool>("studentConsent")},
  };
  co_return co_await run_remote_command(app, DeviceProofUse::read, [&](const RemoteCallContext& context) {
    return relay_call<ApprovalOut>(context,
                                   call_with_parameter(HttpMethod::post, "requests/", request_id, "/approve", body_keys));
  });
}

Task<CommandAnswer> remote_request_action_command(AppHandle& app, CommandArguments arguments) {
  const std::string& request_id = arguments.get<std::string>("requestId");
  const std::string& action = arguments.get<std::string>("action");
  // Checked before anything else, so it is refused the same way when nobody is signed in.
  if (action != "decline" && action != "cancel") {
    co_return app_error_failure(AppError::invalid_connection_request("Unsupported request action"));
  }
  co_return co_await run_remote_command(app, DeviceProofUse::read, [&](const RemoteCallContext& context) {
    // Both action words are unreserved characters only: the segment is the word itself.
    return relay_call<RequestOut>(
        context, call_with_parameter(HttpMethod::post, "requests/", request_id, "/" + action, Json::object()));
  });
}

}  // namespace brenvoly
