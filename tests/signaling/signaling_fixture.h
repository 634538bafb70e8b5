#pragma once
// A back end signed in against a fake service: the ticket comes from a FakeHttpsServer, the
// signalling socket goes to a FakeWebSocketServer, and the test thread plays the service's side.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "api/service_endpoint.h"
#include "auth/auth_state.h"
#include "auth/credential_keys.h"
#include "commands/answer_recorder.h"
#include "lib/managed_states.h"
#include "platform/memory/recording_app.h"
#include "signaling/signaling_endpoint.h"
#include "support/fake_https_server.h"
#include "support/fake_websocket_server.h"
#include "support/patience.h"
#include "support/run_task.h"
#include "support/runtime_diagnostic_records.h"
#include "support/scoped_env.h"

namespace brenvoly::signaling_test {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using namespace std::chrono_literals;

// A command call whose answer is awaited later.
class PendingCall {
 public:
  PendingCall(AppHandle& app, std::string name, json arguments = json::object()) {
    EXPECT_TRUE(dispatch_command(app, recorder_.call(std::move(name), std::move(arguments))));
  }
  Answer answer(std::chrono::milliseconds timeout = patience) {
    const auto answer = recorder_.wait_for_answer(timeout);
    if (!answer) throw std::runtime_error("the command was not answered");
    return *answer;
  }
  bool answered() const { return !recorder_.answers().empty(); }

 private:
  AnswerRecorder recorder_;
};

inline Answer call(AppHandle& app, std::string name, json arguments = json::object()) {
  return PendingCall(app, std::move(name), std::move(arguments)).answer();
}

inline json error_of(AppErrorKind kind, std::string message) {
  json error{{"kind", app_error_kind_name(kind)}};
  if (!message.empty()) error["message"] = message;
  return error;
}

inline std::vector<std::string> stages() {
  std::vector<std::string> names;
  for (const auto& record : read_runtime_diagnostic_records()) names.push_back(record.at("stage").get<std::string>());
  return names;
}

inline std::optional<json> last_record(std::string_view stage) {
  std::optional<json> found;
  for (const auto& record : read_runtime_diagnostic_records()) {
    if (record.at("stage") == stage) found = record;
  }
  return found;
}

inline json ticket_body(std::string session_id = "s-1", std::string role = "host",
                        json grants = {"screen_view", "remote_input"}) {
  return {{"ticket", "t-secret"},
          {"session_id", std::move(session_id)},
          {"peer_role", std::move(role)},
          {"granted_permissions", std::move(grants)},
          {"websocket_path", "/api/v1/remote/signaling"},
          {"ice_servers", {{{"urls", {"turn:relay.test"}}, {"username", "u"}, {"credential", "c"}}}}};
}

inline std::string authenticated_reply(std::string session_id = "s-1", std::string role = "host",
                                       json grants = {"screen_view", "remote_input"}) {
  return json{{"type", "authenticated"},
              {"session_id", std::move(session_id)},
              {"peer_role", std::move(role)},
              {"granted_permissions", std::move(grants)}}
      .dump();
}

class SignalingFixture : public ::testing::Test {
 protected:
  SignalingFixture() {
    override_service_endpoint(ServiceEndpoint{service.url("/api/v1"), client_options_trusting(service)});
    override_signaling_endpoint(SignalingEndpoint{sockets.url(), sockets.authority_pem()});
    store_session(app.states().auth, "ada@example.test", DeviceInfo{}, SecretText(std::string("access-1")));
    app.memory_credentials().put(std::string(credential_keys::device_id), "dev-1");
    app.memory_credentials().put(std::string(credential_keys::registration_secret), "secret-1");
    answer_ticket(ticket_body());
  }

  ~SignalingFixture() override {
    override_signaling_limits(std::nullopt);
    override_signaling_endpoint(std::nullopt);
    override_service_endpoint(std::nullopt);
  }

  void answer_ticket(const json& body, unsigned status = 200) {
    service.answer({status, {{"Content-Type", "application/json"}}, body.dump()});
  }

  // Starts a session up to the authentication: the connection and its authenticate message.
  struct Starting {
    std::unique_ptr<PendingCall> call;
    std::unique_ptr<FakeWebSocketPeer> peer;
    std::optional<FakeFrame> authenticate;
  };
  Starting begin_start(std::string session_id = "s-1") {
    Starting starting;
    starting.call = std::make_unique<PendingCall>(app, "remote_signaling_start", json{{"sessionId", session_id}});
    starting.peer = sockets.accept();
    if (starting.peer) starting.authenticate = starting.peer->next_frame();
    return starting;
  }

  // A running session whose pump has written its first heartbeat.
  std::unique_ptr<FakeWebSocketPeer> start_session(std::string session_id = "s-1", std::string role = "host",
                                                   json grants = {"screen_view", "remote_input"}) {
    answer_ticket(ticket_body(session_id, role, grants));
    Starting starting = begin_start(session_id);
    if (!starting.peer || !starting.authenticate) {
      ADD_FAILURE() << "no authenticate message";
      return nullptr;
    }
    starting.peer->send_text(authenticated_reply(session_id, role, grants));
    const Answer answer = starting.call->answer();
    EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
    const auto heartbeat = starting.peer->next_frame();
    EXPECT_TRUE(heartbeat && heartbeat->payload.find("\"type\":\"heartbeat\"") != std::string::npos);
    return std::move(starting.peer);
  }

  ScopedUserFolders folders;
  FakeHttpsServer service;
  FakeWebSocketServer sockets;
  RecordingApp app;
};

}  // namespace brenvoly::signaling_test
