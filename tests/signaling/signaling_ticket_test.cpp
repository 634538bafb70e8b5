// The ticket step of the signalling start against a scripted HTTPS service.
#include "signaling/signaling_ticket.h"

#include <gtest/gtest.h>

#include "connection/connection_state.h"
#include "signaling/signaling_testing.h"
#include "signaling_fixture.h"

namespace brenvoly::signaling_test {
namespace {

class SignalingTicket : public SignalingFixture {
 protected:
  json start_error(std::string session_id = "s-1") {
    const Answer answer = call(app, "remote_signaling_start", {{"sessionId", session_id}});
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    return json::parse(answer.json);
  }
};

TEST_F(SignalingTicket, IsRequestedWithTheBearerTokenAndTheDeviceProof) {
  answer_ticket({{"data", ticket_body()}});
  EXPECT_EQ(start_error("s 1"), error_of(AppErrorKind::invalid_response, "missing field `ticket`"));
  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/v1/remote/sessions/s%201/signaling-ticket");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer access-1");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].body, R"({"public_device_id":"dev-1","registration_secret":"secret-1"})");
  const auto raw = last_record("signaling_ticket_raw_response");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->at("details")["wrapper_fields"], json({"data"}));
  EXPECT_EQ(raw->at("details")["top_level_fields"], json({"data"}));
  EXPECT_EQ(raw->at("details")["json_root_type"], "object");
  EXPECT_EQ(stages().back(), "signaling_ticket_raw_response");
}

TEST_F(SignalingTicket, RecordsTheRawAnswerWithoutSecrets) {
  json body = ticket_body();
  body["iceServers"] = {{{"urls", "stun:single"}}, {{"urls", {"stun:a", 5}}, {"username", ""}, {"credential", "x"}}};
  service.answer({200, {{"Content-Type", "application/json; Charset=UTF-8"}}, body.dump()});
  Starting starting = begin_start();
  ASSERT_TRUE(starting.authenticate);
  const json details = last_record("signaling_ticket_raw_response")->at("details");
  EXPECT_EQ(details["content_type"], "application/json; Charset=UTF-8");
  EXPECT_EQ(details["http_status"], 200);
  EXPECT_EQ(details["body_length"], body.dump().size());
  EXPECT_EQ(details["ice_servers_raw_count"], 1);
  EXPECT_EQ(details["iceServers_raw_count"], 2);
  EXPECT_EQ(details["iceServers"],
            json::parse(R"([{"fields":["urls"],"urls":[],"username_present":false},)"
                        R"({"fields":["credential","urls","username"],"urls":["stun:a"],"username_present":false}])"));
  // The log's own filter drops every member named after a secret: the ticket's and the
  // credentials' presence flags are handed over but never written.
  EXPECT_FALSE(details.contains("ticket_present"));
  EXPECT_EQ(details["request_url"], service.url("/api/v1/remote/sessions/s-1/signaling-ticket"));
  EXPECT_EQ(last_record("signaling_ticket_deserialized")->at("details"),
            json::parse(R"({"ice_servers":[{"urls":["turn:relay.test"],"username_present":true}],)"
                        R"("ice_servers_parsed_count":1})"));
  EXPECT_EQ(last_record("ticket_obtained")->at("details"),
            json::parse(R"({"grants":["screen_view","remote_input"],"ice_server_count":1,"role":"host",)"
                        R"("websocket_path":"/api/v1/remote/signaling"})"));
  starting.peer->drop();
  (void)starting.call->answer();
}

TEST_F(SignalingTicket, ABodyThatIsNotJsonIsAnInvalidResponseWithoutARecord) {
  service.answer({200, {{"Content-Type", "text/plain"}}, ""});
  const json error = start_error();
  EXPECT_EQ(error["kind"], "invalid_response");
  EXPECT_EQ(stages().back(), "ticket_request_started");
  service.answer({200, {{"Content-Type", "application/json"}}, "5"});
  EXPECT_EQ(start_error()["kind"], "invalid_response");
  EXPECT_EQ(last_record("signaling_ticket_raw_response")->at("details")["json_root_type"], "scalar");
}

TEST_F(SignalingTicket, ServiceErrorsMapByStatus) {
  answer_ticket({{"detail", {{"code", "x"}}}}, 401);
  EXPECT_EQ(start_error(), json({{"kind", "session_expired"}}));
  answer_ticket({{"error", {{"details", {{"code", "session_not_active"}, {"message", "The session has ended."}}}}}}, 409);
  EXPECT_EQ(start_error(), error_of(AppErrorKind::remote_api, "session_not_active: The session has ended."));
  answer_ticket(json::object(), 500);
  EXPECT_EQ(start_error(), error_of(AppErrorKind::remote_api, "remote_api_error: Remote service request failed"));
}

struct MismatchCase {
  std::string name;
  std::string session_id;
  std::string role;
  friend void PrintTo(const MismatchCase& c, std::ostream* out) { *out << c.name; }
};

class TicketBinding : public SignalingTicket, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(TicketBinding, MismatchIsRefusedAfterTheTicketWasRecorded) {
  answer_ticket(ticket_body(GetParam().session_id, GetParam().role));
  EXPECT_EQ(start_error("s-1"), error_of(AppErrorKind::invalid_response, "signaling ticket binding mismatch"));
  EXPECT_EQ(stages().back(), "ticket_obtained");
  EXPECT_EQ(read_connection_snapshot(app.states().connection).phase, ConnectionPhase::offline);
}

INSTANTIATE_TEST_SUITE_P(Cases, TicketBinding,
                         ::testing::Values(MismatchCase{"CapitalHost", "s-1", "Host"},
                                           MismatchCase{"Viewer", "s-1", "viewer"},
                                           MismatchCase{"SessionInOtherCase", "S-1", "host"}),
                         [](const auto& info) { return info.param.name; });

TEST_F(SignalingTicket, WithoutSignInTheRunningSessionIsStoppedAnyway) {
  FakeSignalingPump pump = bind_test_signaling_session(app.states().signaling, "s-0", "host", {"screen_view"});
  app.states().signaling.inbound->push({"error", "s-0", nullptr});
  clear_session(app.states().auth);
  EXPECT_EQ(start_error(), json({{"kind", "authentication_required"}}));
  EXPECT_TRUE(pump.stop_requested());
  EXPECT_EQ(app.states().signaling.inbound->size(), 0u);
  EXPECT_EQ(stages(), (std::vector<std::string>{"signaling_stop", "signaling_start"}));
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(SignalingTicket, WithoutDeviceProofTheCredentialErrorIsAnswered) {
  ASSERT_TRUE(app.memory_credentials().remove(credential_keys::device_id).has_value());
  EXPECT_EQ(start_error(), error_of(AppErrorKind::device, "Device ID is missing."));
}

TEST(IceServerSummaries, NameNoSecret) {
  EXPECT_EQ(summarize_raw_ice_server(json::parse(R"({"urls":"stun:x"})")),
            json::parse(R"({"credential_present":false,"fields":["urls"],"urls":[],"username_present":false})"));
  EXPECT_EQ(summarize_raw_ice_server(json("x")),
            json::parse(R"({"credential_present":false,"fields":[],"urls":[],"username_present":false})"));
  EXPECT_EQ(json(summarize_ice_servers({IceServerOut{{"turn:a"}, "", "c"}})),
            json::parse(R"([{"credential_present":true,"urls":["turn:a"],"username_present":false}])"));
  EXPECT_EQ(negotiating_message.size(), 40u);
}

}  // namespace
}  // namespace brenvoly::signaling_test
