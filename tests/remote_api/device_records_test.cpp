#include "remote_api/device_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::RefusalCase;
using record_test::ReplyCase;

// The registration answer holds the device's secret.
static_assert(!json::writable_record<DeviceRegistrationResponse>);

constexpr auto device_reply = record_test::reply_of<parse_device_out, reply_device_out>;
constexpr auto list_reply = record_test::reply_of<parse_device_list_out, write_device_list_out>;
constexpr auto device = record_test::error_of<parse_device_out>;
constexpr auto device_list = record_test::error_of<parse_device_list_out>;
constexpr auto registration = record_test::error_of<parse_device_registration_response>;

constexpr std::string_view required_only =
    R"({"public_device_id":"123456789","device_name":"Desk","platform":"windows","status":"active",)"
    R"("trusted":false,"presence":"Online","created_at":"","updated_at":"2024-05-01 12:00"})";

constexpr std::string_view required_only_written =
    R"({"public_device_id":"123456789","device_name":"Desk","platform":"windows","platform_version":null,)"
    R"("app_version":null,"status":"active","trusted":false,"presence":"Online","last_seen_at":null,)"
    R"("revoked_at":null,"created_at":"","updated_at":"2024-05-01 12:00"})";

constexpr std::string_view full_array =
    R"(["1","N","linux","6.1","0.1.0","revoked",true,"in_session","l","r","c","u"])";

constexpr std::string_view full_written =
    R"({"public_device_id":"1","device_name":"N","platform":"linux","platform_version":"6.1",)"
    R"("app_version":"0.1.0","status":"revoked","trusted":true,"presence":"in_session","last_seen_at":"l",)"
    R"("revoked_at":"r","created_at":"c","updated_at":"u"})";

TEST(DeviceRecords, RepliesWriteEveryDeclaredKeyInOrder) {
  const std::string minimal(required_only);
  const std::string minimal_written(required_only_written);
  const std::string full(full_array);
  const std::string full_reply(full_written);
  const ReplyCase cases[] = {
      {device_reply, minimal, minimal_written},
      {device_reply,
       R"({"owner":{"id":1},"region":"eu","platform_version":null,"last_seen_at":null,)" + minimal.substr(1),
       minimal_written},
      {device_reply, full, full_reply},
      {list_reply, R"({"items":[],"total":42})", R"({"items":[],"total":42})"},
      {list_reply, "{\"total\":0,\"items\":[" + minimal + "," + full + "," + minimal + "]}",
       "{\"items\":[" + minimal_written + "," + full_reply + "," + minimal_written + "],\"total\":0}"},
      {list_reply, "[[" + full + "],18446744073709551615]",
       "{\"items\":[" + full_reply + "],\"total\":18446744073709551615}"},
  };
  record_test::expect_replies(cases);
}

TEST(DeviceRecords, RefusesRepliesThatBreakTheRecord) {
  const std::string base(required_only);
  const auto list_with_total = [](const char* total) { return std::string(R"({"items":[],"total":)") + total + "}"; };
  const RefusalCase cases[] = {
      {device, record_test::with_member(base, "trusted", "true"), "invalid type: string \"true\", expected a boolean"},
      {device, record_test::with_member(base, "trusted", 1), "invalid type: integer `1`, expected a boolean"},
      {device, record_test::with_member(base, "trusted", nullptr), "invalid type: null, expected a boolean"},
      {device, record_test::without_member(base, "status"), "missing field `status`"},
      {device, record_test::without_member(base, "created_at"), "missing field `created_at`"},
      {device, record_test::without_member(base, "updated_at"), "missing field `updated_at`"},
      {device, R"({"status":"a",)" + base.substr(1), "duplicate field `status`"},
      {device, R"({"last_seen_at":null,"last_seen_at":"l",)" + base.substr(1), "duplicate field `last_seen_at`"},
      {device, R"(["1","N","linux",null,null,"s",true,"online",null,null,"c"])",
       "invalid length 11, expected struct DeviceOut with 12 elements"},
      {device, R"(["1","N","linux",null,null,"s",true,"online",null,null,"c","u",null])", "trailing characters"},
      {device, base + "\n]", "trailing characters"},
      {device_list, R"({"total":0})", "missing field `items`"},
      {device_list, R"({"items":null,"total":0})", "invalid type: null, expected a sequence"},
      {device_list, R"({"items":[)" + base + "," + record_test::without_member(base, "presence") + R"(],"total":2})",
       "missing field `presence`"},
      {device_list, R"({"items":[)" + std::string(full_array.substr(0, full_array.size() - 5)) + R"(]],"total":1})",
       "invalid length 11, expected struct DeviceOut with 12 elements"},
      {device_list, list_with_total("-1"), "invalid value: integer `-1`, expected u64"},
      {device_list, list_with_total("2.0"), "invalid type: floating point `2.0`, expected u64"},
      {device_list, list_with_total("1e3"), "invalid type: floating point `1000.0`, expected u64"},
      {device_list, list_with_total("18446744073709551616"),
       "invalid value: integer `18446744073709551616`, expected u64"},
      {registration, R"({"public_device_id":"1","device_name":"d","platform":"p","presence":"online"})",
       "missing field `registration_secret`"},
      {registration, R"({"public_device_id":"1","device_name":"d","platform":"p","registration_secret":"s"})",
       "missing field `presence`"},
      {registration, R"(["1","d","p",null,null,"online"])",
       "invalid length 6, expected struct DeviceRegistrationResponse with 7 elements"},
  };
  record_test::expect_reasons(cases);
}

TEST(DeviceRegistrationResponse, ReadsTheIdentityWithoutOptionalVersions) {
  for (const std::string body :
       {R"({"registration_secret":"s3cr3t","presence":"offline","platform":"windows","device_name":"Desk",)"
        R"("public_device_id":"123456789","region":"eu"})",
        R"(["123456789","Desk","windows",null,null,"offline","s3cr3t"])"}) {
    SCOPED_TRACE(body);
    const auto registered = parse_device_registration_response(body);
    ASSERT_TRUE(registered) << registered.error();
    EXPECT_EQ(registered->public_device_id, "123456789");
    EXPECT_EQ(registered->registration_secret, "s3cr3t");
    EXPECT_EQ(registered->presence, "offline");
    EXPECT_EQ(registered->platform_version, std::nullopt);
    EXPECT_EQ(registered->app_version, std::nullopt);
  }
}

struct RegistrationRequestCase {
  DeviceRegistrationRequest request;
  std::string body;
};

TEST(DeviceRegistrationRequest, KeepsItsDeclaredKeyOrderAndWritesAbsentVersionsAsNull) {
  const RegistrationRequestCase cases[] = {
      {{"Desk", "windows", std::nullopt, "0.1.0", "fp"},
       R"({"device_name":"Desk","platform":"windows","platform_version":null,"app_version":"0.1.0",)"
       R"("device_fingerprint":"fp"})"},
      {{"Ann's \"PC\"\n", "windows", "10.0.22631", std::nullopt, ""},
       R"({"device_name":"Ann's \"PC\"\n","platform":"windows","platform_version":"10.0.22631","app_version":null,)"
       R"("device_fingerprint":""})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_device_registration_request(c.request), c.body);
  }
}

}  // namespace
}  // namespace brenvoly
