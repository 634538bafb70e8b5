#include "signaling/signaling_message.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "signaling/signaling_session.h"

namespace brenvoly {
namespace {

using nlohmann::json;

// ---- validate_signaling_message ----

struct ValidationCase {
  std::string name;
  std::string type;
  std::string session_id;
  json payload;
  std::optional<std::string> failure;  // none: passes
  friend void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.name; }
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(Validation, FollowsTheRulesInOrder) {
  const ValidationCase& c = GetParam();
  const auto result = validate_signaling_message({c.type, c.session_id, c.payload}, "s-1");
  if (!c.failure) {
    EXPECT_TRUE(result.has_value()) << result.error().message();
    return;
  }
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), AppError::invalid_connection_request(*c.failure));
}

std::string text_of(std::size_t bytes, std::string_view start = "") {
  std::string text(start);
  text.resize(bytes, 'a');
  return text;
}

const json empty = json::object();

INSTANTIATE_TEST_SUITE_P(
    Messages, Validation,
    ::testing::Values(
        ValidationCase{"Heartbeat", "heartbeat", "s-1", empty, std::nullopt},
        ValidationCase{"ErrorWithAnyPayloadObject", "error", "s-1", {{"code", 5}}, std::nullopt},
        ValidationCase{"OtherSession", "session_offer", "s-2", {{"sdp", "v=0"}}, "wrong signaling session"},
        ValidationCase{"OtherSessionWinsOverBadPayload", "session_offer", "S-1", nullptr, "wrong signaling session"},
        ValidationCase{"SessionComparedByteForByte", "heartbeat", "s-1 ", empty, "wrong signaling session"},
        ValidationCase{"NullPayload", "heartbeat", "s-1", nullptr, "malformed signaling payload"},
        ValidationCase{"ArrayPayload", "error", "s-1", json::array(), "malformed signaling payload"},
        ValidationCase{"TextPayload", "error", "s-1", "x", "malformed signaling payload"},
        ValidationCase{"DisconnectEmptyReason", "disconnect", "s-1", {{"reason", ""}}, std::nullopt},
        ValidationCase{"DisconnectNullReason", "disconnect", "s-1", {{"reason", nullptr}}, "invalid disconnect"},
        ValidationCase{"DisconnectNoReason", "disconnect", "s-1", empty, "invalid disconnect"},
        ValidationCase{"OfferExactlyV0", "session_offer", "s-1", {{"sdp", "v=0"}}, std::nullopt},
        ValidationCase{"AnswerExactlyV0", "session_answer", "s-1", {{"sdp", "v=0"}}, std::nullopt},
        ValidationCase{"SdpTwoBytes", "session_offer", "s-1", {{"sdp", "v="}}, "invalid SDP"},
        ValidationCase{"SdpOtherVersion", "session_offer", "s-1", {{"sdp", "v=1\r\n"}}, "invalid SDP"},
        ValidationCase{"SdpLongest", "session_offer", "s-1", {{"sdp", text_of(60'000, "v=0")}}, std::nullopt},
        ValidationCase{"SdpTooLong", "session_answer", "s-1", {{"sdp", text_of(60'001, "v=0")}}, "invalid SDP"},
        ValidationCase{"SdpNumber", "session_offer", "s-1", {{"sdp", 0}}, "missing SDP"},
        ValidationCase{"SdpAbsent", "session_answer", "s-1", {{"type", "answer"}}, "missing SDP"},
        ValidationCase{"CandidateEmpty", "ice_candidate", "s-1", {{"candidate", ""}}, std::nullopt},
        ValidationCase{"CandidateLongest", "ice_candidate", "s-1", {{"candidate", text_of(8'192)}}, std::nullopt},
        ValidationCase{"CandidateTooLong", "ice_candidate", "s-1", {{"candidate", text_of(8'193)}},
                       "invalid ICE candidate"},
        ValidationCase{"CandidateAbsent", "ice_candidate", "s-1", {{"sdpMid", "0"}}, "missing ICE candidate"},
        ValidationCase{"CandidateNull", "ice_candidate", "s-1", {{"candidate", nullptr}}, "missing ICE candidate"},
        ValidationCase{"PermissionUpdateEmpty", "permission_update", "s-1", {{"granted_permissions", json::array()}},
                       std::nullopt},
        ValidationCase{"PermissionUpdateAnyElements", "permission_update", "s-1",
                       {{"granted_permissions", {1, "screen_view", nullptr}}}, std::nullopt},
        ValidationCase{"PermissionUpdateObject", "permission_update", "s-1", {{"granted_permissions", empty}},
                       "invalid permission update"},
        ValidationCase{"PermissionUpdateAbsent", "permission_update", "s-1", empty, "invalid permission update"},
        ValidationCase{"TypeInOtherCase", "Session_Offer", "s-1", {{"sdp", "v=0"}}, "unsupported signaling message"},
        ValidationCase{"TypeOffer", "offer", "s-1", {{"sdp", "v=0"}}, "unsupported signaling message"},
        ValidationCase{"TypeEmpty", "", "s-1", empty, "unsupported signaling message"}),
    [](const auto& info) { return info.param.name; });

// ---- the readers ----

struct ReadCase {
  std::string name;
  std::string text;
  std::optional<SignalingMessage> message;  // none: refused
  std::string value_error;                  // the argument reader's text when refused
  friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
};

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, FromTheArgumentValue) {
  const ReadCase& c = GetParam();
  const auto read = read_signaling_message_arg(json::parse(c.text));
  if (c.message) {
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, *c.message);
  } else {
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.value_error);
  }
}

TEST_P(Reading, FromSocketText) {
  const ReadCase& c = GetParam();
  const auto read = parse_signaling_message(c.text);
  if (c.message) {
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, *c.message);
  } else {
    EXPECT_FALSE(read.has_value());
  }
}

const SignalingMessage offer{"session_offer", "s-1", nullptr};

INSTANTIATE_TEST_SUITE_P(
    Shapes, Reading,
    ::testing::Values(
        ReadCase{"Object", R"({"type":"session_offer","session_id":"s-1","payload":{"sdp":"v=0"}})",
                 SignalingMessage{"session_offer", "s-1", {{"sdp", "v=0"}}}, ""},
        ReadCase{"ObjectWithoutPayload", R"({"session_id":"s-1","type":"session_offer"})", offer, ""},
        ReadCase{"ObjectWithNullPayload", R"({"type":"session_offer","session_id":"s-1","payload":null})", offer, ""},
        ReadCase{"ObjectWithExtraKey", R"({"type":"session_offer","id":7,"session_id":"s-1"})", offer, ""},
        ReadCase{"ObjectWithScalarPayload", R"({"type":"error","session_id":"s","payload":[1,"x"]})",
                 SignalingMessage{"error", "s", json::array({1, "x"})}, ""},
        ReadCase{"ArrayOfTwo", R"(["session_offer","s-1"])", offer, ""},
        ReadCase{"ArrayOfThree", R"(["heartbeat","s-1",{}])", SignalingMessage{"heartbeat", "s-1", json::object()}, ""},
        ReadCase{"ArrayOfOne", R"(["session_offer"])", std::nullopt,
                 "invalid length 1, expected struct SignalingMessage with 3 elements"},
        ReadCase{"EmptyArray", R"([])", std::nullopt,
                 "invalid length 0, expected struct SignalingMessage with 3 elements"},
        ReadCase{"ArrayOfFour", R"(["a","s",{},1])", std::nullopt, "invalid length 4, expected fewer elements in array"},
        ReadCase{"MissingType", R"({"session_id":"s-1"})", std::nullopt, "missing field `type`"},
        ReadCase{"MissingSession", R"({"type":"error"})", std::nullopt, "missing field `session_id`"},
        ReadCase{"TypeNotAString", R"({"type":5,"session_id":"s-1"})", std::nullopt,
                 "invalid type: integer `5`, expected a string"},
        ReadCase{"SessionNull", R"({"type":"x","session_id":null})", std::nullopt,
                 "invalid type: null, expected a string"},
        ReadCase{"AString", R"("offer")", std::nullopt, "invalid type: string \"offer\", expected struct SignalingMessage"},
        ReadCase{"Null", R"(null)", std::nullopt, "invalid type: null, expected struct SignalingMessage"}),
    [](const auto& info) { return info.param.name; });

TEST(SignalingMessageText, RefusesRepeatedKeysAndTrailingText) {
  EXPECT_FALSE(parse_signaling_message(R"({"type":"a","type":"b","session_id":"s"})").has_value());
  const auto repeated = parse_signaling_message(R"({"type":"a","session_id":"s","type":"b"})");
  ASSERT_FALSE(repeated.has_value());
  EXPECT_NE(repeated.error().find("duplicate field `type`"), std::string::npos) << repeated.error();
  EXPECT_FALSE(parse_signaling_message(R"({"type":"a","session_id":"s"} x)").has_value());
  EXPECT_TRUE(parse_signaling_message(" \r\n{\"type\":\"a\",\"session_id\":\"s\"}\t ").has_value());
  EXPECT_FALSE(parse_signaling_message("").has_value());
  EXPECT_FALSE(parse_signaling_message("\xff").has_value());
}

TEST(SignalingMessageText, IsWrittenCompactWithSortedPayloadKeys) {
  const SignalingMessage message{"ice_candidate", "s-1", json::parse(R"({"sdpMid":"0","candidate":"c \u00e9","a":[{"z":1,"b":2}]})")};
  EXPECT_EQ(serialize_signaling_message(message),
            "{\"type\":\"ice_candidate\",\"session_id\":\"s-1\",\"payload\":{\"a\":[{\"b\":2,\"z\":1}],"
            "\"candidate\":\"c \xc3\xa9\",\"sdpMid\":\"0\"}}");
  EXPECT_EQ(serialize_signaling_message({"error", "", nullptr}), R"({"type":"error","session_id":"","payload":null})");
}

TEST(SignalingSessionJson, KeepsTheFieldOrderAndWritesAbsentCredentialsAsNull) {
  const SignalingSession session{"s-1",
                                 "host",
                                 {"screen_view", "remote_input"},
                                 "negotiating_encrypted_media",
                                 {IceServerOut{{"stun:a"}, std::nullopt, std::nullopt},
                                  IceServerOut{{"turn:b", "turn:c"}, "user", "secret"}}};
  EXPECT_EQ(serialize_signaling_session(session),
            R"({"session_id":"s-1","peer_role":"host","granted_permissions":["screen_view","remote_input"],)"
            R"("transport_status":"negotiating_encrypted_media","ice_servers":[{"urls":["stun:a"],"username":null,)"
            R"("credential":null},{"urls":["turn:b","turn:c"],"username":"user","credential":"secret"}]})");
  const SignalingSession copy = clone_signaling_session(session);
  EXPECT_EQ(serialize_signaling_session(copy), serialize_signaling_session(session));
}

TEST(StringElements, KeepsOnlyTexts) {
  EXPECT_EQ(string_elements(json::parse(R"(["a",1,null,"b",["c"]])")), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(string_elements(json::object()).empty());
}

}  // namespace
}  // namespace brenvoly
