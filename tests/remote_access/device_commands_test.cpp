// The device list, the partner lookup and this device's heartbeat.

#include <gtest/gtest.h>

#include "remote_access/service_exchange.h"

namespace brenvoly {
namespace {

const std::string lookup_answer =
    R"({"may_request_connection":false,"availability":"offline","public_device_id":"123456789",)"
    R"("account_name":"Ada B","device_name":"Desk","platform":"linux","extra":null})";
const std::string lookup_reply =
    R"({"public_device_id":"123456789","account_name":"Ada B","device_name":"Desk","platform":"linux",)"
    R"("availability":"offline","may_request_connection":false})";

INSTANTIATE_TEST_SUITE_P(
    Devices, ServiceExchange,
    ::testing::Values(
        ExchangeCase{"ListPassedOnWithItsTotalAsSent",
                     {"remote_devices"},
                     {{"GET remote/devices", std::nullopt, {.body = R"({"total":5,"items":[)" + device_answer + "]}"}}},
                     R"({"items":[)" + device_reply + R"(],"total":5})"},
        ExchangeCase{"EmptyList",
                     {"remote_devices"},
                     {{"GET remote/devices", std::nullopt, {.body = R"({"items":[],"total":0})"}}},
                     R"({"items":[],"total":0})"},
        ExchangeCase{"LookupThatAllowsNoRequestStillSucceeds",
                     {"remote_lookup", {{"publicDeviceId", "123456789"}}},
                     {{"GET remote/devices/lookup/123456789", std::nullopt, {.body = lookup_answer}}},
                     lookup_reply},
        ExchangeCase{"LookupKeepsBlanksAndEncodesSlashAndQuestionMarkInOneSegment",
                     {"remote_lookup", {{"publicDeviceId", " 12/3?4#"}}},
                     {{"GET remote/devices/lookup/%2012%2F3%3F4%23", std::nullopt, {.body = lookup_answer}}},
                     lookup_reply},
        ExchangeCase{"HeartbeatNamesThisDeviceInPathAndBody",
                     {"remote_heartbeat"},
                     {{"POST remote/devices/123456789/heartbeat", proof_body, {.body = device_answer}}},
                     device_reply}),
    exchange_name);

INSTANTIATE_TEST_SUITE_P(
    Devices, UndecodableAnswer,
    ::testing::Values(UndecodableCase{"NegativeTotal", {"remote_devices"}, R"({"items":[],"total":-1})"},
                      UndecodableCase{"FractionalTotal", {"remote_devices"}, R"({"items":[],"total":1.5})"},
                      UndecodableCase{"TotalAsText", {"remote_devices"}, R"({"items":[],"total":"2"})"},
                      UndecodableCase{"OneItemWithoutTrusted", {"remote_devices"},
                                      R"({"items":[)" + device_answer + R"(,{"public_device_id":"1"}],"total":2})"},
                      UndecodableCase{"LookupWithoutAvailability",
                                      {"remote_lookup", {{"publicDeviceId", "123456789"}}},
                                      R"({"public_device_id":"123456789","account_name":"A","device_name":"D",)"
                                      R"("platform":"linux","may_request_connection":true})"},
                      UndecodableCase{"HeartbeatWithoutPresence", {"remote_heartbeat"},
                                      R"({"public_device_id":"1","device_name":"D","platform":"linux",)"
                                      R"("status":"active","trusted":true,"created_at":"c","updated_at":"u"})"}),
    undecodable_name);

class Heartbeat : public RemoteFixture {};

TEST_F(Heartbeat, EncodesAStoredIdInItsOneSegmentAndSendsItUnchangedInTheBody) {
  store.put("device-id", "a/b?c");
  service.route("POST remote/devices/a%2Fb%3Fc/heartbeat", {.body = device_answer});

  const Answer answer = call("remote_heartbeat");

  EXPECT_EQ(answer.json, device_reply);
  EXPECT_EQ(service.requests().at(0).body, R"({"public_device_id":"a/b?c","registration_secret":"secret-1"})");
}

}  // namespace
}  // namespace brenvoly
