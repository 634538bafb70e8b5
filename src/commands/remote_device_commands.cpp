#include "commands/remote_device_commands.h"

#include "commands/remote_command_frame.h"
#include "remote_api/device_records.h"

namespace brenvoly {

Task<CommandAnswer> remote_devices_command(AppHandle& app, CommandArguments) {
  co_return co_await run_remote_command(app, DeviceProofUse::none, [](const RemoteCallContext& context) {
    return relay_call<DeviceListOut>(context, RemoteCall{HttpMethod::get, "devices"});
  });
}

Task<CommandAnswer> remote_lookup_command(AppHandle& app, CommandArguments arguments) {
  const std::string& device_id = arguments.get<std::string>("publicDeviceId");
  co_return co_await run_remote_command(app, DeviceProofUse::none, [&](const RemoteCallContext& context) {
    return relay_call<DeviceLookupOut>(context, call_with_parameter(HttpMethod::get, "devices/lookup/", device_id));
  });
}

Task<CommandAnswer> remote_heartbeat_command(AppHandle& app, CommandArguments) {
  co_return co_await run_remote_command(app, DeviceProofUse::read, [](const RemoteCallContext& context) -> RemoteReply {
    auto device = send_device_heartbeat(context.client, context.access_token, *context.proof);
    if (!device) return unexpected(std::move(device).error());
    return write_answer(*device);
  });
}

}  // namespace brenvoly
