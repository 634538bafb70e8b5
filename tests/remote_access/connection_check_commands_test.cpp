// The check of a typed connection request over the connection phase, its cancellation and the
// phase itself. None of them needs a sign-in or reaches the service.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "remote_access/remote_fixture.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

const std::string offline_snapshot =
    R"({"phase":"offline","message":"Remote relay service is not available on staging.","relayAvailable":false})";
const std::string failed_snapshot =
    R"({"phase":"failed","message":"Remote relay service is not available on staging.","relayAvailable":false})";

class ConnectionCheck : public RemoteFixture {
 protected:
  ConnectionCheck() { clear_session(auth); }
};

struct CheckCase {
  std::string name;
  json request;
  std::string answer;  // the AppError object, or the framework's text
  bool records_failed;
  friend void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }
};

class RequestConnection : public ConnectionCheck, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(RequestConnection, AnswersItsFirstFailedCheckOrThatNoRelayServes) {
  const Answer answer = call("request_connection", {{"request", GetParam().request}});
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, GetParam().answer);
  EXPECT_EQ(call("connection_snapshot").json, GetParam().records_failed ? failed_snapshot : offline_snapshot);
  EXPECT_TRUE(service.routes().empty());
}

const std::string partner_error =
    R"({"kind":"invalid_connection_request","message":"Enter a valid 9-digit Brenvoly partner ID."})";
const std::string type_error = R"({"kind":"invalid_connection_request","message":"Unsupported connection type."})";
const std::string passcode_error =
    R"({"kind":"invalid_connection_request","message":"The partner passcode must contain at least 6 characters."})";
const std::string unavailable = R"({"kind":"remote_unavailable"})";

std::string rejection(const std::string& reason) {
  return json("invalid args `request` for command `request_connection`: " + reason).dump();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestConnection,
    ::testing::Values(
        CheckCase{"GroupedIdWithoutPasscode", {{"partnerId", "123-456-789"}, {"connectionType", "desktop"}}, unavailable, true},
        CheckCase{"SixCharacterPasscode",
                  {{"partnerId", "123456789"}, {"passcode", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"}, {"connectionType", "files"}},
                  unavailable, true},
        CheckCase{"EmptyPasscode", {{"partnerId", "123456789"}, {"passcode", ""}, {"connectionType", "files"}}, unavailable, true},
        CheckCase{"NullPasscode", {{"partnerId", "123456789"}, {"passcode", nullptr}, {"connectionType", "files"}}, unavailable, true},
        CheckCase{"ArrayForm", json::array({"123456789", nullptr, "files"}), unavailable, true},
        CheckCase{"ExtraKeyIgnored", {{"partnerId", "123456789"}, {"connectionType", "desktop"}, {"x", 1}}, unavailable, true},
        CheckCase{"NineZeros", {{"partnerId", "000 000 000"}, {"connectionType", "desktop"}}, partner_error, false},
        CheckCase{"TenDigits", {{"partnerId", "1234567890"}, {"connectionType", "desktop"}}, partner_error, false},
        CheckCase{"FullWidthDigits",
                  {{"partnerId", "\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19"}, {"connectionType", "desktop"}},
                  partner_error, false},
        CheckCase{"EverythingWrongReportsThePartnerId",
                  {{"partnerId", "12"}, {"passcode", "abc"}, {"connectionType", "Desktop"}}, partner_error, false},
        CheckCase{"CapitalType", {{"partnerId", "123456789"}, {"connectionType", "Desktop"}}, type_error, false},
        CheckCase{"TypeWithBlank", {{"partnerId", "123456789"}, {"connectionType", " files"}}, type_error, false},
        CheckCase{"FiveCharacterPasscode",
                  {{"partnerId", "123456789"}, {"passcode", "abcde"}, {"connectionType", "desktop"}}, passcode_error, false},
        CheckCase{"ArrayOfTwo", json::array({"123456789", "files"}),
                  rejection("invalid length 2, expected struct ConnectionRequest with 3 elements"), false},
        CheckCase{"ArrayOfFour", json::array({"123456789", nullptr, "files", 1}),
                  rejection("invalid length 4, expected fewer elements in array"), false},
        CheckCase{"ObjectWithoutType", {{"partnerId", "123456789"}}, rejection("missing field `connectionType`"), false},
        CheckCase{"PasscodeAsNumber", {{"partnerId", "123456789"}, {"passcode", 123456}, {"connectionType", "files"}},
                  rejection("invalid type: integer `123456`, expected a string"), false},
        CheckCase{"Text", "123456789", rejection("invalid type: string \"123456789\", expected struct ConnectionRequest"),
                  false}),
    [](const auto& info) { return info.param.name; });

TEST_F(ConnectionCheck, CancelPutsThePhaseBackToOfflineAndAnswersIt) {
  EXPECT_EQ(call("connection_snapshot").json, offline_snapshot);
  call("request_connection", {{"request", {{"partnerId", "123456789"}, {"connectionType", "desktop"}}}});
  ASSERT_EQ(call("connection_snapshot").json, failed_snapshot);

  const Answer cancelled = call("cancel_connection_request");
  EXPECT_EQ(cancelled.outcome, Outcome::resolved);
  EXPECT_EQ(cancelled.json, offline_snapshot);
  EXPECT_EQ(call("connection_snapshot").json, offline_snapshot);
}

}  // namespace
}  // namespace brenvoly
