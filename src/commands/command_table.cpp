#include "commands/command_table.h"

#include <algorithm>

#include "commands/account_commands.h"
#include "commands/control_commands.h"
#include "commands/live_session_commands.h"
#include "commands/recovery_commands.h"
#include "commands/remote_access_commands.h"
#include "commands/shell_commands.h"

namespace brenvoly {
namespace {

using enum ArgumentType;
using enum CommandMode;

const std::vector<CommandEntry>& all_commands() {
  static const std::vector<CommandEntry> commands{
      {"is_host_background", sync, {}, is_host_background_command},
      {"host_lifecycle_polling_allowed", sync, {}, host_lifecycle_polling_allowed_command},
      {"get_local_device_info", sync, {}, get_local_device_info_command},
      {"remote_settings_get", sync, {}, remote_settings_get_command},
      {"remote_settings_update", sync, {{"settings", remote_settings}}, remote_settings_update_command},
      {"remote_runtime_diagnostic",
       sync,
       {{"stage", text}, {"sessionId", optional_text}, {"details", json_value}},
       remote_runtime_diagnostic_command},
      {"desktop_capture_frame", sync, {}, desktop_capture_frame_command},
      {"desktop_capture_stop", sync, {}, desktop_capture_stop_command},
      {"desktop_capture_metrics", sync, {}, desktop_capture_metrics_command},
      {"desktop_control_release_all", sync, {}, desktop_control_release_all_command},
      {"desktop_encoder_spike_result", sync, {{"result", json_value}}, desktop_encoder_spike_result_command},
      {"remote_target_remember", sync, {{"partnerId", text}, {"passcode", text}}, remote_target_remember_command},
      {"remote_target_remembered", sync, {}, remote_target_remembered_command},
      {"auth_signup",
       async,
       {{"firstName", text}, {"lastName", text}, {"email", text}, {"password", text}},
       nullptr,
       auth_signup_command},
      {"auth_login", async, {{"email", text}, {"password", text}}, nullptr, auth_login_command},
      {"auth_logout", async, {}, nullptr, auth_logout_command},
      {"auth_restore", async, {}, nullptr, auth_restore_command},
      {"auth_snapshot", async, {}, nullptr, auth_snapshot_command},
      {"auth_recover_device", async, {}, nullptr, auth_recover_device_command},
      {"get_registered_device_info", async, {}, nullptr, get_registered_device_info_command},
      {"remote_recovery_revoke_sessions",
       async,
       {{"publicDeviceId", optional_text}},
       nullptr,
       remote_recovery_revoke_sessions_command},
      {"remote_signaling_start", async, {{"sessionId", text}}},
      {"remote_signaling_send", async, {{"message", signaling_message}}},
      {"remote_signaling_receive", async, {}},
      {"remote_signaling_stop", async, {}},
      {"remote_signaling_snapshot", async, {}},
      {"desktop_monitors", async, {}},
      {"desktop_capture_start", async, {{"sessionId", text}, {"monitorId", text}, {"targetFps", optional_u32}}},
      {"desktop_control_input",
       async,
       {{"sessionId", text}, {"event", control_event}},
       nullptr,
       desktop_control_input_command},
      {"remote_devices", async, {}},
      {"remote_lookup", async, {{"publicDeviceId", text}}},
      {"remote_heartbeat", async, {}},
      {"remote_passcode_status", async, {}},
      {"remote_passcode_generate", async, {{"refresh", flag}}},
      {"remote_passcode_revoke", async, {}},
      {"remote_requests", async, {{"incoming", flag}}},
      {"remote_request_create",
       async,
       {{"targetPublicDeviceId", text},
        {"passcode", text},
        {"requestedMode", text},
        {"requestedPermissions", text_list}}},
      {"remote_request_approve",
       async,
       {{"requestId", text},
        {"grantedPermissions", text_list},
        {"assessmentMode", optional_text},
        {"studentConsent", flag}}},
      {"remote_request_action", async, {{"requestId", text}, {"action", text}}},
      {"remote_sessions", async, {}},
      {"remote_session_disconnect", async, {{"sessionId", text}, {"endReason", text}}},
      {"remote_sessions_revoke_all", async, {}},
      {"request_connection", async, {{"request", connection_request}}},
      {"cancel_connection_request", async, {}},
      {"connection_snapshot", async, {}},
  };
  return commands;
}

}  // namespace

const CommandEntry* find_command(std::string_view name) {
  const auto& commands = all_commands();
  const auto found = std::ranges::find(commands, name, &CommandEntry::name);
  return found == commands.end() ? nullptr : &*found;
}

}  // namespace brenvoly
