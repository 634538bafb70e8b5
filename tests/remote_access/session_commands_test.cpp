// The account's sessions, the end of one and the revocation of all, with the live session on
// this computer torn down first.

#include <gtest/gtest.h>

#include "commands/remote_session_commands.h"
#include "remote_access/service_exchange.h"
#include "signaling/signaling_state.h"
#include "support/run_task.h"

namespace brenvoly {
namespace {

using Outcome = CommandReply::Outcome;

INSTANTIATE_TEST_SUITE_P(
    Sessions, ServiceExchange,
    ::testing::Values(
        ExchangeCase{"List",
                     {"remote_sessions"},
                     {{"GET remote/sessions", std::nullopt, {.body = "[" + session_answer + "," + session_answer + "]"}}},
                     "[" + session_reply + "," + session_reply + "]"},
        ExchangeCase{"EmptyList", {"remote_sessions"}, {{"GET remote/sessions", std::nullopt, {.body = "[]"}}}, "[]"},
        ExchangeCase{"DisconnectSendsTheReasonWithTheProof",
                     {"remote_session_disconnect", {{"sessionId", "s-1"}, {"endReason", "host_disconnect"}}},
                     {{"POST remote/sessions/s-1/disconnect",
                       R"({"end_reason":"host_disconnect","public_device_id":"123456789","registration_secret":"secret-1"})",
                       {.body = session_answer}}},
                     session_reply},
        ExchangeCase{"DisconnectWithAnEmptyReasonInAnEncodedSegment",
                     {"remote_session_disconnect", {{"sessionId", "s/1"}, {"endReason", ""}}},
                     {{"POST remote/sessions/s%2F1/disconnect",
                       R"({"end_reason":"","public_device_id":"123456789","registration_secret":"secret-1"})",
                       {.body = session_answer}}},
                     session_reply},
        ExchangeCase{"RevokeAllKeepsOnlyTheCount",
                     {"remote_sessions_revoke_all"},
                     {{"POST remote/sessions/revoke-all", proof_body, {.body = R"({"revoked":2,"other":1})"}}},
                     R"({"revoked":2})"}),
    exchange_name);

INSTANTIATE_TEST_SUITE_P(
    Sessions, UndecodableAnswer,
    ::testing::Values(
        UndecodableCase{"ListWhoseFirstEntryLacksStatus", {"remote_sessions"},
                        R"([{"session_id":"s-1","mode":"desktop","granted_permissions":[],"assessment_mode":"none",)"
                        R"("created_at":"c"},)" + session_answer + "]"},
        UndecodableCase{"ListWrappedInAnObject", {"remote_sessions"}, R"({"items":[]})"},
        UndecodableCase{"DisconnectAnswerWithoutCreatedAt",
                        {"remote_session_disconnect", {{"sessionId", "s-1"}, {"endReason", "x"}}},
                        R"({"session_id":"s-1","mode":"desktop","granted_permissions":[],"status":"ended",)"
                        R"("assessment_mode":"none"})"},
        UndecodableCase{"RevokeAllWithoutCount", {"remote_sessions_revoke_all"}, "{}"},
        UndecodableCase{"RevokeAllNegative", {"remote_sessions_revoke_all"}, R"({"revoked":-1})"},
        UndecodableCase{"RevokeAllBeyond32Bits", {"remote_sessions_revoke_all"}, R"({"revoked":4294967296})"},
        UndecodableCase{"RevokeAllWithAFraction", {"remote_sessions_revoke_all"}, R"({"revoked":2.0})"}),
    undecodable_name);

// ---- the live session on this computer ----

class SessionEnd : public RemoteFixture {};

TEST_F(SessionEnd, TearsTheLiveSessionDownBeforeTellingTheServiceAndStaysSignedInAfterA401) {
  service.answer_all({.status = 401});
  for (const auto& command : {FrontEndCall{"remote_session_disconnect", {{"sessionId", "s-1"}, {"endReason", "x"}}},
                              FrontEndCall{"remote_sessions_revoke_all"}}) {
    SCOPED_TRACE(command.name);
    hold_a_key();
    EXPECT_EQ(call(command).json, R"({"kind":"session_expired"})");
    EXPECT_FALSE(key_still_held());
    EXPECT_TRUE(access_token(auth).has_value());
  }
}

TEST_F(SessionEnd, TearsDownAlsoWhenTheDeviceProofIsMissing) {
  ASSERT_TRUE(store.remove("device-id"));
  hold_a_key();
  EXPECT_EQ(call("remote_sessions_revoke_all").json, error_json(AppError::device("Device ID is missing.")));
  EXPECT_FALSE(key_still_held());
  EXPECT_TRUE(service.routes().empty());
}

TEST_F(SessionEnd, AMissingArgumentLeavesTheLiveSessionAlone) {
  hold_a_key();
  const Answer answer = call("remote_session_disconnect", {{"sessionId", "s-1"}});
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json,
            R"("invalid args `endReason` for command `remote_session_disconnect`: missing required key endReason")");
  EXPECT_TRUE(key_still_held());
}

struct LiveCase {
  std::string name;
  std::vector<std::string> live;  // bound, then starting
  std::string ending;
  bool tears_down;
  friend void PrintTo(const LiveCase& c, std::ostream* out) { *out << c.name; }
};

class WhichSessionEnds : public ::testing::TestWithParam<LiveCase> {};

TEST_P(WhichSessionEnds, DecidesWhetherTheLiveSessionIsTornDown) {
  EXPECT_EQ(ends_live_session(GetParam().live, GetParam().ending), GetParam().tears_down);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhichSessionEnds,
                         ::testing::Values(LiveCase{"NoneBound", {}, "s-1", true},
                                           LiveCase{"TheLiveOne", {"s-1"}, "s-1", true},
                                           LiveCase{"AStaleOne", {"s-2"}, "s-1", false},
                                           LiveCase{"ByteForByte", {"S-1"}, "s-1", false},
                                           LiveCase{"TheStartingOne", {"s-2", "s-1"}, "s-1", true}),
                         [](const auto& info) { return info.param.name; });

// A start clears the bound session before it asks for its ticket; until it stores its own, the
// session it starts is what runs here, and ending an older one from the Sessions page must leave
// it alone.
struct StartingCase {
  std::string name;
  std::string ending;
  bool tears_down;
  friend void PrintTo(const StartingCase& c, std::ostream* out) { *out << c.name; }
};

class EndDuringAStart : public RemoteFixture, public ::testing::WithParamInterface<StartingCase> {};

TEST_P(EndDuringAStart, StopsTheStartOnlyWhenItEndsThatSession) {
  service.answer_all({.body = session_answer});
  SignalingState& signaling = app.states().signaling;
  const std::uint64_t stops_before = signaling.stop_generation.load();
  const auto starting = run_task(app, stop_signaling_for_restart(signaling, "s-new"));
  hold_a_key();
  const Answer answer = call("remote_session_disconnect", {{"sessionId", GetParam().ending}, {"endReason", "x"}});
  EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  EXPECT_EQ(key_still_held(), !GetParam().tears_down);
  // The start stores its session only when no stop came since it began.
  EXPECT_EQ(signaling.stop_generation.load() != stops_before, GetParam().tears_down);
  EXPECT_EQ(service.routes(), std::vector<std::string>{"POST remote/sessions/" + GetParam().ending + "/disconnect"});
}

INSTANTIATE_TEST_SUITE_P(Cases, EndDuringAStart,
                         ::testing::Values(StartingCase{"AnOlderSession", "s-old", false},
                                           StartingCase{"TheStartingSession", "s-new", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
