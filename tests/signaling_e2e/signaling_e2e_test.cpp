// Two back ends relayed through the service stand-in in strict mode.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/memory/recording_app.h"
#include "signaling/signaling_state.h"
#include "stand_in_world.h"
#include "support/awaited_command.h"
#include "support/patience.h"
#include "support/proxy_environment.h"
#include "support/run_task.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;

// Polls remote_signaling_receive until a message of that type arrives (others are skipped).
json receive(AppHandle& app, const std::string& type) {
  json message;
  const auto arrived = [&] {
    message = call_resolved(app, "remote_signaling_receive");
    return !message.is_null() && message.at("type") == type;
  };
  if (!eventually(arrived)) throw std::runtime_error("no " + type + " message arrived");
  return message;
}

std::string unique_email(const std::string& who) {
  std::random_device random;
  return who + "-" + std::to_string(random()) + "@example.test";
}

AppError binding_error(AppHandle& app, const std::string& session_id, const std::string& purpose) {
  const auto result = run_task(app, require_host_binding(app.states().signaling, session_id, purpose));
  return result ? AppError::api("bound") : result.error();
}

// A host and a controller signed in at a fresh stand-in.
class SignalingAgainstTheStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto entry = DevserviceProcess::entry_point();
    if (!entry) GTEST_SKIP() << "node or the built stand-in is missing";
    world = std::make_unique<StandInWorld>(*entry);
    world->sign_up_and_in(host, unique_email("host"));
    world->sign_up_and_in(controller, unique_email("controller"));
  }

  ScopedUserFolders folders;
  ScopedProxyEnvironment proxies;
  std::unique_ptr<StandInWorld> world;
  RecordingApp host;
  RecordingApp controller;
};

TEST_F(SignalingAgainstTheStandIn, RelaysBetweenHostAndController) {
  const std::string session_id = world->approved_session(host, controller, {"screen_view", "remote_input"});

  const json host_session = call_resolved(host, "remote_signaling_start", {{"sessionId", session_id}});
  EXPECT_EQ(host_session["peer_role"], "host");
  EXPECT_EQ(host_session["granted_permissions"], json({"screen_view", "remote_input"}));
  EXPECT_EQ(host_session["transport_status"], "negotiating_encrypted_media");

  // Alone in the session: the service answers that the other side is not there.
  const json offer{{"type", "session_offer"}, {"session_id", session_id}, {"payload", {{"sdp", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n"}, {"type", "offer"}}}};
  call_resolved(host, "remote_signaling_send", {{"message", offer}});
  EXPECT_EQ(receive(host, "error")["payload"]["code"], "peer_offline");

  const json controller_session = call_resolved(controller, "remote_signaling_start", {{"sessionId", session_id}});
  EXPECT_EQ(controller_session["peer_role"], "controller");

  call_resolved(controller, "remote_signaling_send", {{"message", offer}});
  EXPECT_EQ(receive(host, "session_offer"), offer);
  const json candidate{{"type", "ice_candidate"}, {"session_id", session_id}, {"payload", {{"candidate", "candidate:1 1 udp 1 10.0.0.1 9 typ host"}, {"sdpMid", "0"}}}};
  call_resolved(host, "remote_signaling_send", {{"message", candidate}});
  EXPECT_EQ(receive(controller, "ice_candidate"), candidate);

  // Only the host side is bound for capture and input.
  EXPECT_EQ(binding_error(host, session_id, "remote_input"), AppError::api("bound"));
  EXPECT_EQ(binding_error(controller, session_id, "screen_view"),
            AppError::invalid_connection_request("host session binding rejected"));

  // The service withdraws remote input: injection stops at once, the front end is told too.
  const json withdrawal{{"type", "permission_update"}, {"session_id", session_id}, {"payload", {{"granted_permissions", {"screen_view"}}}}};
  const json sending{{"session_id", session_id}, {"role", "host"}, {"message", withdrawal}};
  ASSERT_EQ(world->service().admin("POST", "/signaling/send", sending).status, 204);
  EXPECT_EQ(receive(host, "permission_update")["payload"]["granted_permissions"], json({"screen_view"}));
  EXPECT_EQ(binding_error(host, session_id, "remote_input"),
            AppError::invalid_connection_request("remote_input permission denied"));
  EXPECT_EQ(binding_error(host, session_id, "screen_view"), AppError::api("bound"));

  // The controller leaves: its goodbye reaches the host.
  call_resolved(controller, "remote_signaling_stop");
  EXPECT_EQ(receive(host, "disconnect")["payload"], json({{"reason", "client_cleanup"}}));
  EXPECT_TRUE(call_resolved(controller, "remote_signaling_snapshot").is_null());

  // The service closes the host's socket: the session stays shown but can no longer be used.
  const json closing{{"session_id", session_id}, {"role", "host"}, {"code", 4001}, {"reason", "test"}};
  ASSERT_EQ(world->service().admin("POST", "/signaling/close", closing).status, 204);
  std::string failure;
  eventually([&] {
    try {
      call_resolved(host, "remote_signaling_send", {{"message", candidate}});
    } catch (const std::runtime_error& error) {
      failure = error.what();
    }
    return !failure.empty();
  });
  EXPECT_NE(failure.find("signaling send failed"), std::string::npos) << failure;
  EXPECT_FALSE(call_resolved(host, "remote_signaling_snapshot").is_null());
  EXPECT_EQ(binding_error(host, session_id, "screen_view"),
            AppError::invalid_connection_request("host session binding rejected"));
  call_resolved(host, "remote_signaling_stop");

  // Strict mode answers 400 to a request that breaks a wire rule, and an error message to a frame that does.
  for (const auto& request : world->service().request_log()) EXPECT_LT(request.at("status").get<int>(), 400) << request.dump();
}

TEST_F(SignalingAgainstTheStandIn, EndingTheSessionAtTheServiceDisconnectsBothSides) {
  const std::string session_id = world->approved_session(host, controller, {"screen_view"});
  call_resolved(host, "remote_signaling_start", {{"sessionId", session_id}});
  call_resolved(controller, "remote_signaling_start", {{"sessionId", session_id}});
  EXPECT_EQ(binding_error(host, session_id, "remote_input"),
            AppError::invalid_connection_request("remote_input permission denied"));
  // The session is ended at the service: both sides get its disconnect, then the socket closes.
  world->end_session(controller, session_id, "controller_disconnect");
  for (AppHandle* side : {static_cast<AppHandle*>(&host), static_cast<AppHandle*>(&controller)}) {
    EXPECT_EQ(receive(*side, "disconnect")["payload"]["reason"], "controller_disconnect");
  }
  eventually([&] { return binding_error(host, session_id, "screen_view") != AppError::api("bound"); });
  EXPECT_EQ(binding_error(host, session_id, "screen_view"),
            AppError::invalid_connection_request("host session binding rejected"));
  call_resolved(host, "remote_signaling_stop");
  call_resolved(controller, "remote_signaling_stop");
  for (const auto& request : world->service().request_log()) EXPECT_LT(request.at("status").get<int>(), 400) << request.dump();
}

}  // namespace
}  // namespace brenvoly
