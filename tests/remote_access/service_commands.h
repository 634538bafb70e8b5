#pragma once
// Every command that calls the service, as the front end calls it, with its first request.

#include <string>
#include <vector>

#include "remote_access/remote_fixture.h"

namespace brenvoly {

struct ServiceCommand {
  FrontEndCall call;
  std::string first_route;  // "<METHOD> <path under /api/v1/>"
  bool carries_proof;
  friend void PrintTo(const ServiceCommand& c, std::ostream* out) { *out << c.call.name; }
};

inline std::vector<ServiceCommand> service_commands() {
  using nlohmann::json;
  return {
      {{"remote_devices"}, "GET remote/devices", false},
      {{"remote_lookup", {{"publicDeviceId", "123456789"}}}, "GET remote/devices/lookup/123456789", false},
      {{"remote_heartbeat"}, "POST remote/devices/123456789/heartbeat", true},
      {{"remote_passcode_status"}, "POST remote/passcodes/status", true},
      {{"remote_passcode_generate", {{"refresh", false}}}, "POST remote/passcodes", true},
      {{"remote_passcode_revoke"}, "DELETE remote/passcodes/current", true},
      {{"remote_requests", {{"incoming", true}}}, "GET remote/requests/incoming", false},
      {{"remote_request_create",
        {{"targetPublicDeviceId", "987654321"},
         {"passcode", "abcd-2345"},
         {"requestedMode", "desktop"},
         {"requestedPermissions", {"screen_view"}}}},
       "POST remote/passcodes/validate",
       true},
      {{"remote_request_approve",
        {{"requestId", "r-1"}, {"grantedPermissions", {"screen_view"}}, {"assessmentMode", nullptr}, {"studentConsent", false}}},
       "POST remote/requests/r-1/approve",
       true},
      {{"remote_request_action", {{"requestId", "r-1"}, {"action", "decline"}}}, "POST remote/requests/r-1/decline", true},
      {{"remote_sessions"}, "GET remote/sessions", false},
      {{"remote_session_disconnect", {{"sessionId", "s-1"}, {"endReason", "host_disconnect"}}},
       "POST remote/sessions/s-1/disconnect",
       true},
      {{"remote_sessions_revoke_all"}, "POST remote/sessions/revoke-all", true},
  };
}

inline std::vector<ServiceCommand> proof_commands() {
  std::vector<ServiceCommand> out;
  for (auto& command : service_commands()) {
    if (command.carries_proof) out.push_back(command);
  }
  return out;
}

}  // namespace brenvoly
