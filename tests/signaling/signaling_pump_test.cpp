// The signalling start, pump and relay commands against a scripted WebSocket server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "connection/connection_state.h"
#include "signaling/signaling_state.h"
#include "signaling_fixture.h"

namespace brenvoly::signaling_test {
namespace {

class SignalingStart : public SignalingFixture {};

TEST_F(SignalingStart, AuthenticatesWithTheTicketAndAnswersTheSession) {
  Starting starting = begin_start();
  ASSERT_TRUE(starting.peer);
  ASSERT_TRUE(starting.authenticate);
  EXPECT_EQ(starting.authenticate->kind, FakeFrame::Kind::text);
  EXPECT_EQ(starting.authenticate->payload, R"({"ticket":"t-secret","type":"authenticate"})");
  EXPECT_EQ(starting.peer->upgrade_target(), "/api/v1/remote/signaling");
  for (const HttpHeader& header : starting.peer->upgrade_headers()) {
    std::string name = header.name;
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(name, "authorization");
    EXPECT_NE(name, "sec-websocket-protocol");
    EXPECT_NE(name, "user-agent");
  }
  starting.peer->send_text(authenticated_reply());
  const Answer answer = starting.call->answer();
  ASSERT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(answer.json,
            R"({"session_id":"s-1","peer_role":"host","granted_permissions":["screen_view","remote_input"],)"
            R"("transport_status":"negotiating_encrypted_media","ice_servers":[{"urls":["turn:relay.test"],)"
            R"("username":"u","credential":"c"}]})");

  // The first heartbeat goes out at once, its keys in ascending order.
  const auto heartbeat = starting.peer->next_frame();
  ASSERT_TRUE(heartbeat);
  EXPECT_EQ(heartbeat->payload, R"({"payload":{},"session_id":"s-1","type":"heartbeat"})");

  EXPECT_EQ(call(app, "remote_signaling_snapshot").json, answer.json);
  const ConnectionSnapshot phase = read_connection_snapshot(app.states().connection);
  EXPECT_EQ(phase.phase, ConnectionPhase::negotiating);
  EXPECT_EQ(phase.message, "Approved \u2014 preparing secure connection");

  EXPECT_EQ(stages(), (std::vector<std::string>{"signaling_start", "ticket_request_started",
                                                "signaling_ticket_raw_response", "signaling_ticket_deserialized",
                                                "ticket_obtained", "websocket_connect_started", "websocket_connected",
                                                "SIGNALING_SOCKET_OPEN", "websocket_authentication_sent",
                                                "websocket_authentication_received", "role_authenticated"}));
  EXPECT_EQ(last_record("websocket_connect_started")->at("details"), (json{{"configured_url", sockets.url()}}));
  EXPECT_EQ(last_record("websocket_authentication_received")->at("details"),
            (json{{"message_type", "authenticated"},
                  {"role", "host"},
                  {"response_session", "s-1"},
                  {"grants", {"screen_view", "remote_input"}}}));
  for (const auto& record : read_runtime_diagnostic_records()) {
    EXPECT_EQ(record.dump().find("t-secret"), std::string::npos) << record.dump();
    EXPECT_EQ(record.at("session_id"), "s-1");
  }
}

TEST_F(SignalingStart, SkipsPingsAndPongsBeforeTheReply) {
  Starting starting = begin_start();
  ASSERT_TRUE(starting.authenticate);
  ASSERT_TRUE(starting.peer->send_ping(""));
  ASSERT_TRUE(starting.peer->send_pong("x"));
  ASSERT_TRUE(starting.peer->send_ping("{}"));
  starting.peer->send_text(authenticated_reply());
  const Answer answer = starting.call->answer();
  EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
}

struct ReplyCase {
  std::string name;
  std::function<void(FakeWebSocketPeer&)> reply;
  json error;  // null: accepted
  friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class AuthenticationReply : public SignalingFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(AuthenticationReply, IsCheckedAgainstTheTicket) {
  Starting starting = begin_start();
  ASSERT_TRUE(starting.authenticate);
  GetParam().reply(*starting.peer);
  const Answer answer = starting.call->answer();
  if (GetParam().error.is_null()) {
    EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
    return;
  }
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(json::parse(answer.json), GetParam().error);
  EXPECT_EQ(call(app, "remote_signaling_snapshot").json, "null");
  // The phase of the ticket step stays.
  EXPECT_EQ(read_connection_snapshot(app.states().connection).phase, ConnectionPhase::negotiating);
}

auto text_reply(std::string text) {
  return [text](FakeWebSocketPeer& peer) { peer.send_text(text); };
}

const json binding_rejected = error_of(AppErrorKind::remote_api, "signaling authentication binding rejected");
const json permission_mismatch = error_of(AppErrorKind::invalid_response, "signaling permission binding mismatch");
const json invalid_authentication = error_of(AppErrorKind::invalid_response, "invalid signaling authentication");

INSTANTIATE_TEST_SUITE_P(
    Replies, AuthenticationReply,
    ::testing::Values(
        ReplyCase{"WithoutGrantsTakesTheTicketsGrants",
                  text_reply(R"({"type":"authenticated","session_id":"s-1","peer_role":"host"})"), nullptr},
        ReplyCase{"GrantsWithANumberElement",
                  text_reply(R"({"type":"authenticated","session_id":"s-1","peer_role":"host",)"
                             R"("granted_permissions":["screen_view",7,"remote_input"]})"),
                  nullptr},
        ReplyCase{"InABinaryFrame", [](FakeWebSocketPeer& peer) { peer.send_binary(authenticated_reply()); }, nullptr},
        ReplyCase{"CloseFrameWithJsonReason",
                  [](FakeWebSocketPeer& peer) {
                    peer.send_close(4000, R"({"type":"authenticated","session_id":"s-1","peer_role":"host"})");
                  },
                  nullptr},
        ReplyCase{"EmptyGrants", text_reply(authenticated_reply("s-1", "host", json::array())), permission_mismatch},
        ReplyCase{"GrantsInAnotherOrder", text_reply(authenticated_reply("s-1", "host", {"remote_input", "screen_view"})),
                  permission_mismatch},
        ReplyCase{"CapitalA", text_reply(R"({"type":"Authenticated","session_id":"s-1","peer_role":"host"})"),
                  binding_rejected},
        ReplyCase{"OtherRole", text_reply(authenticated_reply("s-1", "controller")), binding_rejected},
        ReplyCase{"OtherSession", text_reply(authenticated_reply("s-2")), binding_rejected},
        ReplyCase{"AnArray", text_reply(R"(["authenticated","s-1","host"])"), binding_rejected},
        ReplyCase{"ServiceError",
                  text_reply(R"({"type":"error","session_id":"","payload":{"code":"ticket_invalid"}})"),
                  binding_rejected},
        ReplyCase{"NotJson", text_reply("hello"), invalid_authentication},
        ReplyCase{"BinaryNotUtf8", [](FakeWebSocketPeer& peer) { peer.send_binary("\xff\xfe"); },
                  error_of(AppErrorKind::invalid_response, "non-text signaling authentication")},
        ReplyCase{"CloseFrameWithoutReason", [](FakeWebSocketPeer& peer) { peer.send_close(std::nullopt, ""); },
                  invalid_authentication},
        ReplyCase{"CloseFrameWithCodeOnly", [](FakeWebSocketPeer& peer) { peer.send_close(1000, ""); },
                  invalid_authentication},
        ReplyCase{"StreamEndsWithoutCloseFrame", [](FakeWebSocketPeer& peer) { peer.end_stream(); },
                  error_of(AppErrorKind::remote_api, "signaling closed during authentication")},
        ReplyCase{"ConnectionDropped", [](FakeWebSocketPeer& peer) { peer.drop(); },
                  error_of(AppErrorKind::remote_api, "signaling authentication failed")}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignalingStart, ReplyAwaitedForALimitedTime) {
  SignalingLimits limits;
  limits.authentication_reply = 300ms;
  override_signaling_limits(limits);
  Starting starting = begin_start();
  ASSERT_TRUE(starting.authenticate);
  const Answer answer = starting.call->answer();
  EXPECT_EQ(json::parse(answer.json), error_of(AppErrorKind::remote_api, "signaling authentication timed out"));
  EXPECT_EQ(stages().back(), "websocket_authentication_sent");
}

TEST_F(SignalingStart, NoServerIsAConnectionFailure) {
  override_signaling_endpoint(SignalingEndpoint{"wss://127.0.0.1:1/api/v1/remote/signaling", ""});
  ::testing::internal::CaptureStderr();
  const Answer answer = call(app, "remote_signaling_start", {{"sessionId", "s-1"}});
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("TLS verification"), std::string::npos);
  EXPECT_EQ(json::parse(answer.json), error_of(AppErrorKind::remote_api, "signaling connection failed"));
  EXPECT_EQ(stages().back(), "websocket_connect_started");
}

// The page hears only of a failed connection; standard error says the certificate was not trusted.
TEST_F(SignalingStart, UntrustedCertificateIsAConnectionFailure) {
  override_signaling_endpoint(SignalingEndpoint{sockets.url(), ""});
  ::testing::internal::CaptureStderr();
  PendingCall start(app, "remote_signaling_start", {{"sessionId", "s-1"}});
  (void)sockets.accept();
  EXPECT_EQ(json::parse(start.answer().json), error_of(AppErrorKind::remote_api, "signaling connection failed"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string url = sockets.url();
  const std::string origin = url.substr(0, url.find('/', url.find("://") + 3));
  EXPECT_NE(said.find("warning: TLS verification of " + origin + " failed (unable to get local issuer certificate)"),
            std::string::npos)
      << said;
}

TEST_F(SignalingStart, ATeardownDuringTheStartKeepsItsSessionOut) {
  Starting starting = begin_start();
  ASSERT_TRUE(starting.authenticate);
  EXPECT_EQ(call(app, "remote_signaling_stop").json, "null");
  starting.peer->send_text(authenticated_reply());
  const Answer answer = starting.call->answer();
  EXPECT_EQ(json::parse(answer.json), error_of(AppErrorKind::remote_api, "signaling stopped during start"));
  EXPECT_EQ(call(app, "remote_signaling_snapshot").json, "null");
  // The pump that was already running said goodbye.
  bool goodbye = false;
  for (int i = 0; i < 3 && !goodbye; ++i) {
    const auto frame = starting.peer->next_frame();
    goodbye = frame && frame->payload.find("client_cleanup") != std::string::npos;
  }
  EXPECT_TRUE(goodbye);
}

TEST_F(SignalingStart, ANewStartReplacesTheRunningSession) {
  auto first = start_session("s-1");
  ASSERT_TRUE(first);
  auto second = start_session("s-2");
  ASSERT_TRUE(second);
  const auto goodbye = first->next_frame();
  ASSERT_TRUE(goodbye);
  EXPECT_EQ(goodbye->payload, R"({"payload":{"reason":"client_cleanup"},"session_id":"s-1","type":"disconnect"})");
  EXPECT_EQ(json::parse(call(app, "remote_signaling_snapshot").json)["session_id"], "s-2");
  const auto records = read_runtime_diagnostic_records();
  const auto stop = std::ranges::find_if(records, [](const json& r) { return r["stage"] == "signaling_stop"; });
  ASSERT_NE(stop, records.end());
  EXPECT_EQ((*stop)["session_id"], "s-1");
}

// ---- the pump ----

class SignalingPump : public SignalingFixture {};

TEST_F(SignalingPump, RelaysTheFrontEndsMessages) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  const json offer{{"type", "session_offer"}, {"session_id", "s-1"}, {"payload", {{"type", "offer"}, {"sdp", "v=0\r\n"}}}};
  EXPECT_EQ(call(app, "remote_signaling_send", {{"message", offer}}).json, "null");
  const auto frame = peer->next_frame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->payload, R"({"type":"session_offer","session_id":"s-1","payload":{"sdp":"v=0\r\n","type":"offer"}})");
  EXPECT_EQ(last_record("signaling_message_send")->at("details"), (json{{"message_type", "session_offer"}}));

  // The array form reads the same.
  EXPECT_EQ(call(app, "remote_signaling_send", {{"message", {"ice_candidate", "s-1", {{"candidate", ""}}}}}).json,
            "null");
  EXPECT_EQ(peer->next_frame()->payload, R"({"type":"ice_candidate","session_id":"s-1","payload":{"candidate":""}})");
}

TEST_F(SignalingPump, SendRefusesWhatTheCheckRefuses) {
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", {"heartbeat", "s-1", json::object()}}}).json),
            error_of(AppErrorKind::remote_api, "signaling is not connected"));
  auto peer = start_session();
  ASSERT_TRUE(peer);
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", {"heartbeat", "s-2", json::object()}}}).json),
            error_of(AppErrorKind::invalid_connection_request, "wrong signaling session"));
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", {"session_offer", "s-1", {{"sdp", "v=1"}}}}}).json),
            error_of(AppErrorKind::invalid_connection_request, "invalid SDP"));
  const Answer unreadable = call(app, "remote_signaling_send", {{"message", json::array({"session_offer"})}});
  EXPECT_EQ(unreadable.outcome, Outcome::rejected);
  EXPECT_EQ(json::parse(unreadable.json),
            "invalid args `message` for command `remote_signaling_send`: invalid length 1, expected struct "
            "SignalingMessage with 3 elements");
  // Nothing of that reached the socket.
  EXPECT_TRUE(peer->frames_within(200ms).empty());
}

TEST_F(SignalingPump, QueuesTheServicesMessagesForTheFrontEnd) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  EXPECT_EQ(call(app, "remote_signaling_receive").json, "null");
  peer->send_text(R"({"type":"session_answer","session_id":"s-1","payload":{"sdp":"v=0 b","type":"answer"}})");
  peer->send_text(R"({"type":"heartbeat","session_id":"s-1","payload":{}})");
  peer->send_text(R"({"type":"session_offer","session_id":"s-9","payload":{"sdp":"v=0"}})");
  peer->send_text(R"({"type":"error","session_id":"s-9","payload":null})");
  peer->send_text("not json");
  peer->send_binary(R"(["ice_candidate","s-1",{"candidate":"c"}])");
  peer->send_text(R"({"type":"disconnect","session_id":"s-1","payload":{"reason":"peer_left"}})");
  std::vector<std::string> received;
  eventually([&] {
    const Answer answer = call(app, "remote_signaling_receive");
    if (answer.json != "null") received.push_back(answer.json);
    return received.size() >= 4;
  });
  EXPECT_EQ(received, (std::vector<std::string>{
                          R"({"type":"session_answer","session_id":"s-1","payload":{"sdp":"v=0 b","type":"answer"}})",
                          R"({"type":"error","session_id":"s-9","payload":null})",
                          R"({"type":"ice_candidate","session_id":"s-1","payload":{"candidate":"c"}})",
                          R"({"type":"disconnect","session_id":"s-1","payload":{"reason":"peer_left"}})"}));
  EXPECT_EQ(call(app, "remote_signaling_receive").json, "null");
  std::size_t received_records = 0;
  for (const auto& stage : stages()) received_records += stage == "signaling_message_received";
  EXPECT_EQ(received_records, 4u);
}

TEST_F(SignalingPump, KeepsTheNewest128WhenNobodyFetches) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  for (int i = 0; i < 130; ++i) {
    ASSERT_TRUE(peer->send_text(json{{"type", "ice_candidate"}, {"session_id", "s-1"}, {"payload", {{"candidate", std::to_string(i)}}}}.dump()));
  }
  // The pump reads the service's close after every message sent before it.
  peer->send_close(1000, "bye");
  ASSERT_TRUE(eventually([] { return last_record("websocket_closed").has_value(); }));
  std::vector<std::string> candidates;
  for (;;) {
    const Answer answer = call(app, "remote_signaling_receive");
    if (answer.json == "null") break;
    candidates.push_back(json::parse(answer.json)["payload"]["candidate"]);
  }
  ASSERT_EQ(candidates.size(), 128u);
  EXPECT_EQ(candidates.front(), "2");
  EXPECT_EQ(candidates.back(), "129");
}

TEST_F(SignalingPump, WritesAHeartbeatEveryPeriod) {
  SignalingLimits limits;
  limits.heartbeat_period = 150ms;
  override_signaling_limits(limits);
  const auto before = std::chrono::steady_clock::now();
  auto peer = start_session();
  ASSERT_TRUE(peer);
  // After the first, one per period: never sooner, and only a busy machine makes them later.
  for (int i = 0; i < 4; ++i) {
    const auto frame = peer->next_frame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->payload, R"({"payload":{},"session_id":"s-1","type":"heartbeat"})");
  }
  EXPECT_GE(std::chrono::steady_clock::now() - before, 4 * limits.heartbeat_period);
}

TEST_F(SignalingPump, StopSaysGoodbyeAndClosesWithoutACode) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  peer->send_text(R"({"type":"error","session_id":"s-1","payload":{}})");
  ASSERT_TRUE(eventually([&] { return app.states().signaling.inbound->size() > 0; }));
  EXPECT_EQ(call(app, "remote_signaling_stop").json, "null");
  EXPECT_EQ(call(app, "remote_signaling_receive").json, "null");
  EXPECT_EQ(call(app, "remote_signaling_snapshot").json, "null");
  const auto goodbye = peer->next_frame();
  ASSERT_TRUE(goodbye);
  EXPECT_EQ(goodbye->payload, R"({"payload":{"reason":"client_cleanup"},"session_id":"s-1","type":"disconnect"})");
  const auto close = peer->next_frame();
  ASSERT_TRUE(close);
  EXPECT_EQ(close->kind, FakeFrame::Kind::close);
  EXPECT_FALSE(close->close_code.has_value());
  eventually([] { return stages().back() == "signaling_task_ended"; });
  EXPECT_EQ(stages().back(), "signaling_task_ended");
  EXPECT_EQ(last_record("signaling_stop")->at("session_id"), "s-1");
  // A second stop records nothing.
  const auto before = stages().size();
  EXPECT_EQ(call(app, "remote_signaling_stop").json, "null");
  EXPECT_EQ(stages().size(), before);
}

struct CloseCase {
  std::string name;
  std::optional<std::uint16_t> code;
  std::string reason;
  json close_code;
  json close_reason;
  friend void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }
};

class ServiceClose : public SignalingFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ServiceClose, EndsThePumpButKeepsTheSessionStored) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  peer->send_close(GetParam().code, GetParam().reason);
  eventually([] { return stages().back() == "signaling_task_ended"; });
  const auto closed = last_record("websocket_closed");
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->at("details"), (json{{"close_code", GetParam().close_code}, {"close_reason", GetParam().close_reason}}));
  EXPECT_EQ(stages().back(), "signaling_task_ended");

  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", {"heartbeat", "s-1", json::object()}}}).json),
            error_of(AppErrorKind::remote_api, "signaling send failed"));
  EXPECT_NE(call(app, "remote_signaling_snapshot").json, "null");
  // A session whose socket is gone cannot be used for capture or input.
  const auto binding = run_task(app, require_host_binding(app.states().signaling, "s-1", "screen_view"));
  ASSERT_FALSE(binding.has_value());
  EXPECT_EQ(binding.error(), AppError::invalid_connection_request("host session binding rejected"));
}

INSTANTIATE_TEST_SUITE_P(Codes, ServiceClose,
                         ::testing::Values(CloseCase{"Normal", 1000, "bye", "Normal", "bye"},
                                           CloseCase{"Library", 4001, "", "Library(4001)", ""},
                                           CloseCase{"WithoutCode", std::nullopt, "", nullptr, nullptr}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SignalingPump, AnOversizedMessageEndsThePump) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  const std::string huge = json{{"type", "error"}, {"session_id", "s-1"}, {"payload", {{"x", std::string(300 * 1024, 'a')}}}}.dump();
  peer->send_text(huge, 5s);
  eventually([] { return stages().back() == "signaling_task_ended"; });
  EXPECT_TRUE(last_record("websocket_read_failed").has_value());
  EXPECT_EQ(stages().back(), "signaling_task_ended");
  EXPECT_EQ(call(app, "remote_signaling_receive").json, "null");
  const auto binding = run_task(app, require_host_binding(app.states().signaling, "s-1", "remote_input"));
  EXPECT_FALSE(binding.has_value());
}

TEST_F(SignalingPump, AStreamEndIsRecorded) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  peer->end_stream();
  eventually([] { return stages().back() == "signaling_task_ended"; });
  EXPECT_TRUE(last_record("websocket_stream_ended") || last_record("websocket_read_failed"));
  EXPECT_EQ(stages().back(), "signaling_task_ended");
}

TEST_F(SignalingPump, APermissionUpdateNarrowsTheHostBinding) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  SignalingState& signaling = app.states().signaling;
  ASSERT_TRUE(run_task(app, require_host_binding(signaling, "s-1", "remote_input")).has_value());
  peer->send_text(R"({"type":"permission_update","session_id":"s-1","payload":{"granted_permissions":["screen_view",3,"file_transfer"]}})");
  ASSERT_TRUE(eventually([&] { return signaling.inbound->size() > 0; }));
  const auto input = run_task(app, require_host_binding(signaling, "s-1", "remote_input"));
  ASSERT_FALSE(input.has_value());
  EXPECT_EQ(input.error(), AppError::invalid_connection_request("remote_input permission denied"));
  EXPECT_TRUE(run_task(app, require_host_binding(signaling, "s-1", "screen_view")).has_value());
  EXPECT_EQ(json::parse(call(app, "remote_signaling_snapshot").json)["granted_permissions"], json({"screen_view"}));
  // The front end still gets the message.
  EXPECT_EQ(json::parse(call(app, "remote_signaling_receive").json)["type"], "permission_update");
  // A later update never grants again what was withdrawn.
  peer->send_text(R"({"type":"permission_update","session_id":"s-1","payload":{"granted_permissions":["screen_view","remote_input"]}})");
  ASSERT_TRUE(eventually([&] { return signaling.inbound->size() > 0; }));
  EXPECT_FALSE(run_task(app, require_host_binding(signaling, "s-1", "remote_input")).has_value());
}

TEST_F(SignalingPump, APermissionUpdateWithoutRemoteInputReleasesWhatTheControllerHoldsBeforeItIsQueued) {
  auto peer = start_session();
  ASSERT_TRUE(peer);
  const json key_a_down = {{"kind", "key"}, {"code", "KeyA"}, {"down", true}};
  ASSERT_EQ(call(app, "desktop_control_input", {{"sessionId", "s-1"}, {"event", key_a_down}}).outcome,
            Outcome::resolved);
  app.recording_input().clear();
  peer->send_text(R"({"type":"permission_update","session_id":"s-1","payload":{"granted_permissions":["screen_view"]}})");
  ASSERT_TRUE(eventually([&] { return app.states().signaling.inbound->size() > 0; }));
  EXPECT_EQ(app.recording_input().records(), std::vector<InputRecord>{(KeyChange{.virtual_key = 65, .down = false})});
}

TEST_F(SignalingPump, AStalledPeerNeverWedgesTheState) {
  SignalingLimits limits;
  limits.send_room_wait = 200ms;
  limits.close_timeout = 20s;
  override_signaling_limits(limits);
  // Anything that waited for the peer would take until the write or close time-out.
  const auto at_once = limits.write_timeout / 2;
  auto peer = start_session();
  ASSERT_TRUE(peer);
  peer->stop_reading();
  const std::string sdp = "v=0" + std::string(59'000, 'x');
  const json offer{{"type", "session_offer"}, {"session_id", "s-1"}, {"payload", {{"sdp", sdp}}}};
  std::vector<std::string> failures;
  for (int i = 0; i < 200 && failures.size() < 2; ++i) {
    const Answer answer = call(app, "remote_signaling_send", {{"message", offer}});
    if (answer.outcome == Outcome::rejected) failures.push_back(json::parse(answer.json)["message"]);
  }
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.front(), "signaling send timed out");
  // The lock is free again at once: the host binding check and the stop do not wait for the peer.
  const auto check_started = std::chrono::steady_clock::now();
  (void)run_task(app, require_host_binding(app.states().signaling, "s-1", "screen_view"));
  EXPECT_LT(std::chrono::steady_clock::now() - check_started, at_once);
  // The write time-out ends the pump; then sends fail at once.
  eventually([] { return stages().back() == "signaling_task_ended"; });
  EXPECT_EQ(stages().back(), "signaling_task_ended");
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", offer}}).json)["message"],
            "signaling send failed");
  const auto stop_started = std::chrono::steady_clock::now();
  EXPECT_EQ(call(app, "remote_signaling_stop").json, "null");
  EXPECT_LT(std::chrono::steady_clock::now() - stop_started, at_once);
}

}  // namespace
}  // namespace brenvoly::signaling_test
