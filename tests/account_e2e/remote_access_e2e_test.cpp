// Two signed-in computers against the service stand-in in strict mode: the host shows an access
// code, the controller finds the host by its partner ID and asks with the code, the host approves,
// both see the session, and it ends; a guessed code is locked out.

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "account_e2e/scoped_stand_in.h"
#include "platform/memory/recording_app.h"
#include "support/awaited_command.h"

namespace brenvoly {
namespace {

using nlohmann::json;

void sign_up_and_in(RecordingApp& app, const std::string& first_name, const std::string& email) {
  const std::string password = "Str0ng-Passw0rd!";
  call_resolved(app, "auth_signup",
                {{"firstName", first_name}, {"lastName", "Tester"}, {"email", email}, {"password", password}});
  ASSERT_EQ(call_resolved(app, "auth_login", {{"email", email}, {"password", password}})["authenticated"], true);
}

json create_request(const std::string& host_id, const std::string& passcode) {
  return json{{"targetPublicDeviceId", host_id},
              {"passcode", passcode},
              {"requestedMode", "desktop"},
              {"requestedPermissions", {"screen_view", "remote_input"}}};
}

// "abcd-2345" for "ABCD2345": the form a user may type.
std::string typed_form(std::string code) {
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code.substr(0, 4) + "-" + code.substr(4);
}

TEST(RemoteAccessAgainstTheStandIn, CodeRequestApprovalSessionsAndLockOut) {
  const auto entry = DevserviceProcess::entry_point();
  if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
  ScopedStandIn stand_in(*entry);

  RecordingApp host;
  RecordingApp controller;
  sign_up_and_in(host, "Hosting", "host@example.test");
  sign_up_and_in(controller, "Controlling", "controller@example.test");
  const std::string host_id = *host.memory_credentials().stored("device-id");

  // The host: its heartbeat, its device list and a first access code.
  EXPECT_EQ(call_resolved(host, "remote_heartbeat")["public_device_id"], host_id);
  const json devices = call_resolved(host, "remote_devices");
  ASSERT_EQ(devices["items"].size(), 1u);
  EXPECT_EQ(devices["items"][0]["public_device_id"], host_id);
  const std::string code = call_resolved(host, "remote_passcode_generate", {{"refresh", false}})["passcode"];
  const json status = call_resolved(host, "remote_passcode_status");
  EXPECT_EQ(status["active"], true);
  EXPECT_EQ(status["passcode"], code);

  // The controller finds the host and asks, typing the code in lower case with a dash.
  const json lookup = call_resolved(controller, "remote_lookup", {{"publicDeviceId", host_id}});
  EXPECT_EQ(lookup["may_request_connection"], true);
  EXPECT_EQ(lookup["account_name"], "Hosting Tester");
  const json request = call_resolved(controller, "remote_request_create", create_request(host_id, typed_form(code)));
  EXPECT_EQ(request["status"], "pending");
  const std::string request_id = request["request_id"];

  // The host sees it and approves with the screen only.
  const json incoming = call_resolved(host, "remote_requests", {{"incoming", true}});
  ASSERT_EQ(incoming.size(), 1u);
  EXPECT_EQ(incoming[0]["request_id"], request_id);
  const json approval = call_resolved(host, "remote_request_approve",
                                      {{"requestId", request_id},
                                       {"grantedPermissions", {"screen_view"}},
                                       {"assessmentMode", nullptr},
                                       {"studentConsent", false}});
  const std::string session_id = approval["session_id"];
  EXPECT_EQ(approval["may_request_signaling_ticket"], true);
  const json outgoing = call_resolved(controller, "remote_requests", {{"incoming", false}});
  EXPECT_EQ(outgoing[0]["status"], "approved");
  EXPECT_EQ(outgoing[0]["session_id"], session_id);
  for (RecordingApp* side : {&host, &controller}) {
    const json sessions = call_resolved(*side, "remote_sessions");
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0]["session_id"], session_id);
    EXPECT_EQ(sessions[0]["granted_permissions"], json({"screen_view"}));
  }

  // The controller ends it.
  const json ended = call_resolved(controller, "remote_session_disconnect",
                                   {{"sessionId", session_id}, {"endReason", "controller_disconnect"}});
  EXPECT_EQ(ended["status"], "ended");
  EXPECT_EQ(ended["end_reason"], "controller_disconnect");

  // A second request: withdrawn once, then approved and revoked with everything else.
  const std::string withdrawn =
      call_resolved(controller, "remote_request_create", create_request(host_id, code))["request_id"];
  EXPECT_EQ(
      call_resolved(controller, "remote_request_action", {{"requestId", withdrawn}, {"action", "cancel"}})["status"],
      "cancelled");
  const std::string again = call_resolved(controller, "remote_request_create", create_request(host_id, code))["request_id"];
  call_resolved(host, "remote_request_approve",
                {{"requestId", again}, {"grantedPermissions", {"screen_view", "remote_input"}}, {"studentConsent", false}});
  EXPECT_EQ(call_resolved(host, "remote_sessions_revoke_all"), json({{"revoked", 1}}));
  for (const json& session : call_resolved(controller, "remote_sessions")) EXPECT_EQ(session["status"], "ended");

  // Guessing: five wrong codes lock the host's code, the right one is refused while it lasts,
  // and the host's front end learns until when.
  for (int attempt = 0; attempt < 5; ++attempt) {
    const json guess = create_request(host_id, "WRONG-0" + std::to_string(attempt));
    EXPECT_EQ(call_rejected(controller, "remote_request_create", guess), json({{"kind", "remote_unavailable"}}));
  }
  EXPECT_EQ(call_rejected(controller, "remote_request_create", create_request(host_id, code)),
            json({{"kind", "remote_unavailable"}}));
  EXPECT_TRUE(call_resolved(host, "remote_passcode_status")["locked_until"].is_string());

  // Every request kept the wire rules that strict mode enforces.
  for (const auto& logged : stand_in.service.request_log()) EXPECT_LT(logged.at("status").get<int>(), 400) << logged.dump();
}

}  // namespace
}  // namespace brenvoly
