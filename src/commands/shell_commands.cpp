#include "commands/shell_commands.h"

#include "commands/command_arguments.h"
#include "lib/app_handle.h"
#include "lib/host_lifecycle.h"
#include "lib/local_device_info.h"
#include "lib/managed_states.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "settings/settings_file.h"

namespace brenvoly {
namespace {

constexpr std::string_view frontend_diagnostic_source = "frontend";

CommandAnswer settings_answer(const SettingsResult& settings) {
  if (!settings) return text_failure(settings.error());
  return remote_settings_to_json(*settings);
}

}  // namespace

CommandAnswer is_host_background_command(AppHandle&, const CommandArguments&) {
  return flag_answer(is_host_background());
}

CommandAnswer host_lifecycle_polling_allowed_command(AppHandle& app, const CommandArguments&) {
  return flag_answer(host_lifecycle_polling_allowed(app.states().host_lifecycle));
}

CommandAnswer get_local_device_info_command(AppHandle&, const CommandArguments&) {
  return device_info_to_json(get_local_device_info());
}

CommandAnswer remote_settings_get_command(AppHandle&, const CommandArguments&) {
  return settings_answer(remote_settings_get());
}

CommandAnswer remote_settings_update_command(AppHandle& app, const CommandArguments& arguments) {
  return settings_answer(remote_settings_update(app.autostart(), arguments.get<RemoteSettings>("settings")));
}

CommandAnswer remote_runtime_diagnostic_command(AppHandle&, CommandArguments& arguments) {
  const auto& session_id = arguments.get<std::optional<std::string>>("sessionId");
  record_runtime_diagnostic(frontend_diagnostic_source, arguments.get<std::string>("stage"),
                            session_id ? std::optional<std::string_view>(*session_id) : std::nullopt,
                            arguments.take<nlohmann::json>("details"));
  return null_answer();
}

}  // namespace brenvoly
