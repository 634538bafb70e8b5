#include "commands/access_code_commands.h"

#include <nlohmann/json.hpp>

#include "commands/remote_command_frame.h"
#include "remote_api/access_code_records.h"

namespace brenvoly {

Task<CommandAnswer> remote_passcode_status_command(AppHandle& app, CommandArguments) {
  co_return co_await run_remote_command(app, DeviceProofUse::read, [](const RemoteCallContext& context) -> RemoteReply {
    auto status = fetch_passcode_status(context.client, context.access_token, *context.proof);
    if (!status) return unexpected(std::move(status).error());
    return write_answer(*status);
  });
}

Task<CommandAnswer> remote_passcode_generate_command(AppHandle& app, CommandArguments arguments) {
  const bool refresh = arguments.get<bool>("refresh");
  co_return co_await run_remote_command(app, DeviceProofUse::read, [refresh](const RemoteCallContext& context) {
    return relay_call<PasscodeOut>(
        context, RemoteCall{HttpMethod::post, refresh ? "passcodes/refresh" : "passcodes", nlohmann::json::object()});
  });
}

Task<CommandAnswer> remote_passcode_revoke_command(AppHandle& app, CommandArguments) {
  co_return co_await run_remote_command(app, DeviceProofUse::read, [](const RemoteCallContext& context) -> RemoteReply {
    const nlohmann::json body = body_of(context, nlohmann::json::object());
    // Any 2xx is success: what the answer holds, or whether it arrived whole, is not read.
    auto answer = send_remote_call(context.client, HttpMethod::delete_, "passcodes/current", context.access_token, &body);
    if (!answer) return unexpected(std::move(answer).error());
    return std::string("null");
  });
}

}  // namespace brenvoly
