#include "commands/command_table.h"

#include <algorithm>

#include "commands/access_code_commands.h"
#include "commands/account_commands.h"
#include "commands/capture_commands.h"
#include "commands/connection_check_commands.h"
#include "commands/connection_request_commands.h"
#include "commands/control_commands.h"
#include "commands/live_session_commands.h"
#include "commands/recovery_commands.h"
#include "commands/remote_access_commands.h"
#include "commands/remote_device_commands.h"
#include "commands/remote_session_commands.h"
#include "commands/shell_commands.h"
#include "commands/signaling_commands.h"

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
      {"desktop_capture_frame", sync, {{"shownPicture", optional_u32}}, desktop_capture_frame_command},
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
      {"remote_signaling_start", async, {{"sessionId", text}}, nullptr, remote_signaling_start_command},
      {"remote_signaling_send", async, {{"message", signaling_message}}, nullptr, remote_signaling_send_command},
      {"remote_signaling_receive", async, {}, nullptr, remote_signaling_receive_command},
      {"remote_signaling_stop", async, {}, nullptr, remote_signaling_stop_command},
      {"remote_signaling_snapshot", async, {}, nullptr, remote_signaling_snapshot_command},
      {"desktop_monitors", async, {}, nullptr, desktop_monitors_command},
      {"desktop_capture_start",
       async,
       {{"sessionId", text}, {"monitorId", text}, {"targetFps", optional_u32}},
       nullptr,
       desktop_capture_start_command},
      {"desktop_control_input",
       async,
       {{"sessionId", text}, {"event", control_event}},
       nullptr,
       desktop_control_input_command},
      {"remote_devices", async, {}, nullptr, remote_devices_command},
      {"remote_lookup", async, {{"publicDeviceId", text}}, nullptr, remote_lookup_command},
      {"remote_heartbeat", async, {}, nullptr, remote_heartbeat_command},
      {"remote_passcode_status", async, {}, nullptr, remote_passcode_status_command},
      {"remote_passcode_generate", async, {{"refresh", flag}}, nullptr, remote_passcode_generate_command},
      {"remote_passcode_revoke", async, {}, nullptr, remote_passcode_revoke_command},
      {"remote_requests", async, {{"incoming", flag}}, nullptr, remote_requests_command},
      {"remote_request_create",
       async,
       {{"targetPublicDeviceId", text},
        {"passcode", text},
        {"requestedMode", text},
        {"requestedPermissions", text_list}},
       nullptr,
       remote_request_create_command},
      {"remote_request_approve",
       async,
       {{"requestId", text},
        {"grantedPermissions", text_list},
        {"assessmentMode", optional_text},
        {"studentConsent", flag}},
       nullptr,
       remote_request_approve_command},
      {"remote_request_action", async, {{"requestId", text}, {"action", text}}, nullptr, remote_request_action_command},
      {"remote_sessions", async, {}, nullptr, remote_sessions_command},
      {"remote_session_disconnect",
       async,
       {{"sessionId", text}, {"endReason", text}},
       nullptr,
       remote_session_disconnect_command},
      {"remote_sessions_revoke_all", async, {}, nullptr, remote_sessions_revoke_all_command},
      {"request_connection", async, {{"request", connection_request}}, nullptr, request_connection_command},
      {"cancel_connection_request", async, {}, nullptr, cancel_connection_request_command},
      {"connection_snapshot", async, {}, nullptr, connection_snapshot_command},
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
