#include "remote_api/recovery_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::error_of;
using record_test::read_parsed;
using record_test::RefusalCase;
using record_test::ReplyCase;

// The nonce and the recovered device's secret must never reach a writer.
static_assert(!json::writable_record<RecoveryNonceOut>);
static_assert(!json::writable_record<DeviceRecoveryOut>);

constexpr auto read_nonce = read_parsed<read_recovery_nonce_out_value>;
constexpr auto read_recovery = read_parsed<read_device_recovery_out_value>;
constexpr auto read_cleanup = read_parsed<read_recovery_cleanup_out_value>;

constexpr auto cleanup_reply = record_test::reply_of<read_cleanup, write_recovery_cleanup_out>;

constexpr std::string_view all_defaults =
    R"({"ended_session_ids":[],"cancelled_request_ids":[],"invalidated_signaling_ticket_count":0,)"
    R"("revoked_access_code_count":0,"idempotent_replay":false})";

TEST(RecoveryCleanupOut, EveryFieldDefaultsAndIsWrittenInDeclaredOrder) {
  const std::string defaults(all_defaults);
  const ReplyCase cases[] = {
      {cleanup_reply, "{}", defaults},
      {cleanup_reply, "[]", defaults},
      {cleanup_reply, R"({"Idempotent_Replay":true,"ticket":{"nested":[1,null]}})", defaults},
      {cleanup_reply,
       R"({"idempotent_replay":true,"revoked_access_code_count":4294967295,"invalidated_signaling_ticket_count":2,)"
       R"("cancelled_request_ids":["r\"1"],"ended_session_ids":["s1","s1","s0"]})",
       R"({"ended_session_ids":["s1","s1","s0"],"cancelled_request_ids":["r\"1"],)"
       R"("invalidated_signaling_ticket_count":2,"revoked_access_code_count":4294967295,"idempotent_replay":true})"},
      {cleanup_reply, R"([["s"],["r"]])",
       R"({"ended_session_ids":["s"],"cancelled_request_ids":["r"],"invalidated_signaling_ticket_count":0,)"
       R"("revoked_access_code_count":0,"idempotent_replay":false})"},
      // The parsed value keeps the last of a repeated key.
      {cleanup_reply, R"({"revoked_access_code_count":1,"revoked_access_code_count":0})", defaults},
  };
  record_test::expect_replies(cases);
}

TEST(RecoveryCleanupOut, NullIsNotADefaultAndValuesKeepTheirTypes) {
  constexpr auto cleanup = error_of<read_cleanup>;
  const RefusalCase cases[] = {
      {cleanup, R"({"ended_session_ids":null})", "invalid type: null, expected a sequence"},
      {cleanup, R"({"revoked_access_code_count":null})", "invalid type: null, expected u32"},
      {cleanup, R"({"idempotent_replay":null})", "invalid type: null, expected a boolean"},
      {cleanup, R"({"cancelled_request_ids":["r1",2]})", "invalid type: integer `2`, expected a string"},
      {cleanup, R"({"invalidated_signaling_ticket_count":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {cleanup, R"({"invalidated_signaling_ticket_count":-1})", "invalid value: integer `-1`, expected u32"},
      {cleanup, R"({"invalidated_signaling_ticket_count":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {cleanup, R"([[],[],0,0,false,"x"])", "invalid length 6, expected fewer elements in array"},
      {cleanup, "null", "invalid type: null, expected struct RecoveryCleanupOut"},
      {cleanup, R"("done")", "invalid type: string \"done\", expected struct RecoveryCleanupOut"},
      {cleanup, "0", "invalid type: integer `0`, expected struct RecoveryCleanupOut"},
      {cleanup, "true", "invalid type: boolean `true`, expected struct RecoveryCleanupOut"},
  };
  record_test::expect_errors(cases);
}

TEST(RecoveryNonceOut, ReadsEitherFormAndLeavesTheNonceUnchecked) {
  for (const std::string body : {R"({"expires_at":"","recovery_nonce":"  ","extra":[1]})", R"(["  ",""])"}) {
    SCOPED_TRACE(body);
    const auto nonce = read_nonce(body);
    ASSERT_TRUE(nonce) << nonce.error();
    EXPECT_EQ(nonce->recovery_nonce, "  ");
    EXPECT_EQ(nonce->expires_at, "");
  }
}

TEST(RecoveryNonceOut, RefusalsCarryTheReadersText) {
  constexpr auto nonce = error_of<read_nonce>;
  const RefusalCase cases[] = {
      {nonce, "{}", "missing field `recovery_nonce`"},
      {nonce, R"({"recovery_nonce":"n"})", "missing field `expires_at`"},
      {nonce, R"({"data":{"recovery_nonce":"n","expires_at":"e"}})", "missing field `recovery_nonce`"},
      // Members are read in ascending key order, whatever the text's order.
      {nonce, R"({"recovery_nonce":1,"expires_at":2})", "invalid type: integer `2`, expected a string"},
      {nonce, R"(["n"])", "invalid length 1, expected struct RecoveryNonceOut with 2 elements"},
      {nonce, R"(["n","e","x"])", "invalid length 3, expected fewer elements in array"},
      {nonce, R"("n")", "invalid type: string \"n\", expected struct RecoveryNonceOut"},
  };
  record_test::expect_errors(cases);
}

constexpr std::string_view required_only =
    R"({"public_device_id":"dev-1","device_name":"Desk","platform":"windows","registration_secret":"",)"
    R"("status":"active","trusted":true,"presence":"online","created_at":"c","updated_at":"u",)"
    R"("recovered":false,"recovered_at":"r","device_fingerprint":"other-fp"})";

DeviceRecoveryOut required_only_record() {
  DeviceRecoveryOut record;
  record.public_device_id = "dev-1";
  record.device_name = "Desk";
  record.platform = "windows";
  record.status = "active";
  record.trusted = true;
  record.presence = "online";
  record.created_at = "c";
  record.updated_at = "u";
  record.recovered_at = "r";
  record.device_fingerprint = "other-fp";
  return record;
}

struct RecoveryCase {
  std::string body;
  DeviceRecoveryOut expected;
};

TEST(DeviceRecoveryOut, ReadsOptionalAndDefaultedFieldsInBothForms) {
  const auto required = required_only_record();
  auto full = required;
  full.platform_version = "11";
  full.app_version = "0.1.0";
  full.last_seen_at = "l";
  full.revoked_at = "";
  full.old_public_device_id = "dev-0";
  full.ended_session_ids = {"s1", "s1"};
  full.cancelled_request_ids = {"q1"};
  full.invalidated_signaling_ticket_count = 4294967295U;
  full.revoked_access_code_count = 1;
  full.idempotent_replay = true;
  auto with_old_id = required;
  with_old_id.old_public_device_id = "dev-0";

  const std::string sixteen =
      R"(["dev-1","Desk","windows",null,null,"","active",true,"online",null,null,"c","u",false,"r","other-fp")";
  std::vector<RecoveryCase> cases = {
      {std::string(required_only), required},
      {sixteen + "]", required},
      {sixteen + R"(,"dev-0"])", with_old_id},
      {R"(["dev-1","Desk","windows","11","0.1.0","","active",true,"online","l","","c","u",false,"r","other-fp",)"
       R"("dev-0",["s1","s1"],["q1"],4294967295,1,true])",
       full},
      {R"({"idempotent_replay":true,"revoked_access_code_count":1,"invalidated_signaling_ticket_count":4294967295,)"
       R"("cancelled_request_ids":["q1"],"ended_session_ids":["s1","s1"],"old_public_device_id":"dev-0",)"
       R"("revoked_at":"","last_seen_at":"l","app_version":"0.1.0","platform_version":"11",)" +
           std::string(required_only.substr(1)),
       full},
  };
  for (const char* optional :
       {"platform_version", "app_version", "last_seen_at", "revoked_at", "old_public_device_id"}) {
    cases.push_back({record_test::with_member(required_only, optional, nullptr), required});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto recovery = read_recovery(c.body);
    ASSERT_TRUE(recovery) << recovery.error();
    EXPECT_EQ(record_test::first_difference(*recovery, c.expected), std::nullopt);
  }
}

TEST(DeviceRecoveryOut, RefusalsCarryTheReadersTextInReadingOrder) {
  constexpr auto recovery = error_of<read_recovery>;
  const std::string base(required_only);
  std::vector<RefusalCase> cases = {
      {recovery, "{}", "missing field `public_device_id`"},
      // Required fields are tested in declaration order, not in key order.
      {recovery, record_test::without_member(record_test::without_member(base, "created_at"), "device_name"),
       "missing field `device_name`"},
      // A bad value is reported before any missing field.
      {recovery, record_test::with_member(record_test::without_member(base, "public_device_id"), "trusted", "yes"),
       "invalid type: string \"yes\", expected a boolean"},
      {recovery,
       record_test::with_member(record_test::without_member(base, "public_device_id"), "Public_Device_Id", "dev-1"),
       "missing field `public_device_id`"},
      {recovery, record_test::with_member(base, "recovered", "true"),
       "invalid type: string \"true\", expected a boolean"},
      {recovery, record_test::with_member(base, "ended_session_ids", nullptr),
       "invalid type: null, expected a sequence"},
      {recovery, record_test::with_member(base, "revoked_access_code_count", -1),
       "invalid value: integer `-1`, expected u32"},
      {recovery, record_test::with_member(base, "idempotent_replay", nullptr),
       "invalid type: null, expected a boolean"},
      {recovery, R"(["dev-1","Desk","windows",null,null,"","active",true,"online",null,null,"c","u",false,"r"])",
       "invalid length 15, expected struct DeviceRecoveryOut with 22 elements"},
      {recovery,
       R"(["dev-1","Desk","windows",null,null,"","active",true,"online",null,null,"c","u",false,"r","fp",)"
       R"(null,[],[],0,0,false,"extra"])",
       "invalid length 23, expected fewer elements in array"},
      {recovery, "null", "invalid type: null, expected struct DeviceRecoveryOut"},
      {recovery, "false", "invalid type: boolean `false`, expected struct DeviceRecoveryOut"},
  };
  for (const char* required :
       {"public_device_id", "device_name", "platform", "registration_secret", "status", "trusted", "presence",
        "created_at", "updated_at", "recovered", "recovered_at", "device_fingerprint"}) {
    cases.push_back(
        {recovery, record_test::without_member(base, required), "missing field `" + std::string(required) + "`"});
  }
  record_test::expect_errors(cases);
}

}  // namespace
}  // namespace brenvoly
