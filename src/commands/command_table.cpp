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

const std::vector<CommandEntry>& all_commands() {
  static const std::vector<CommandEntry> commands{
      {"is_host_background", {}, is_host_background_command},
      {"host_lifecycle_polling_allowed", {}, host_lifecycle_polling_allowed_command},
      {"get_local_device_info", {}, get_local_device_info_command},
      {"remote_settings_get", {}, remote_settings_get_command},
      {"remote_settings_update", {{"settings", remote_settings}}, remote_settings_update_command},
      {"remote_runtime_diagnostic",
       {{"stage", text}, {"sessionId", optional_text}, {"details", json_value}},
       remote_runtime_diagnostic_command},
      {"desktop_capture_frame", {{"shownPicture", optional_u32}}, desktop_capture_frame_command},
      {"desktop_capture_stop", {}, desktop_capture_stop_command},
      {"desktop_capture_metrics", {}, desktop_capture_metrics_command},
      {"desktop_control_release_all", {}, desktop_control_release_all_command},
      {"desktop_encoder_spike_result", {{"result", json_value}}, desktop_encoder_spike_result_command},
      {"remote_target_remember", {{"partnerId", text}, {"passcode", text}}, remote_target_remember_command},
      {"remote_target_remembered", {}, remote_target_remembered_command},
      {"auth_signup",
       {{"firstName", text}, {"lastName", text}, {"email", text}, {"password", text}},
       auth_signup_command},
      {"auth_login", {{"email", text}, {"password", text}}, auth_login_command},
      {"auth_logout", {}, auth_logout_command},
      {"auth_restore", {}, auth_restore_command},
      {"auth_snapshot", {}, auth_snapshot_command},
      {"auth_recover_device", {}, auth_recover_device_command},
      {"get_registered_device_info", {}, get_registered_device_info_command},
      {"remote_recovery_revoke_sessions", {{"publicDeviceId", optional_text}}, remote_recovery_revoke_sessions_command},
      {"remote_signaling_start", {{"sessionId", text}}, remote_signaling_start_command},
      {"remote_signaling_send", {{"message", signaling_message}}, remote_signaling_send_command},
      {"remote_signaling_receive", {}, remote_signaling_receive_command},
      {"remote_signaling_stop", {}, remote_signaling_stop_command},
      {"remote_signaling_snapshot", {}, remote_signaling_snapshot_command},
      {"desktop_monitors", {}, desktop_monitors_command},
      {"desktop_capture_start",
       {{"sessionId", text}, {"monitorId", text}, {"targetFps", optional_u32}},
       desktop_capture_start_command},
      {"desktop_control_input", {{"sessionId", text}, {"event", control_event}}, desktop_control_input_command},
      {"remote_devices", {}, remote_devices_command},
      {"remote_lookup", {{"publicDeviceId", text}}, remote_lookup_command},
      {"remote_heartbeat", {}, remote_heartbeat_command},
      {"remote_passcode_status", {}, remote_passcode_status_command},
      {"remote_passcode_generate", {{"refresh", flag}}, remote_passcode_generate_command},
      {"remote_passcode_revoke", {}, remote_passcode_revoke_command},
      {"remote_requests", {{"incoming", flag}}, remote_requests_command},
      {"remote_request_create",
       {{"targetPublicDeviceId", text},
        {"passcode", text},
        {"requestedMode", text},
        {"requestedPermissions", text_list}},
       remote_request_create_command},
      {"remote_request_approve",
       {{"requestId", text},
        {"grantedPermissions", text_list},
        {"assessmentMode", optional_text},
        {"studentConsent", flag}},
       remote_request_approve_command},
      {"remote_request_action", {{"requestId", text}, {"action", text}}, remote_request_action_command},
      {"remote_sessions", {}, remote_sessions_command},
      {"remote_session_disconnect", {{"sessionId", text}, {"endReason", text}}, remote_session_disconnect_command},
      {"remote_sessions_revoke_all", {}, remote_sessions_revoke_all_command},
      {"request_connection", {{"request", connection_request}}, request_connection_command},
      {"cancel_connection_request", {}, cancel_connection_request_command},
      {"connection_snapshot", {}, connection_snapshot_command},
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
