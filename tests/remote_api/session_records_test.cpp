#include "remote_api/session_records.h"

#include <gtest/gtest.h>

#include <string>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::RefusalCase;
using record_test::ReplyCase;

constexpr auto session_reply = record_test::reply_of<parse_session_out, reply_session_out>;
constexpr auto list_reply = record_test::reply_of<parse_session_list, reply_session_list>;
constexpr auto approval_reply = record_test::reply_of<parse_approval_out, write_approval_out>;
constexpr auto revoke_all_reply = record_test::reply_of<parse_revoke_all_out, write_revoke_all_out>;
constexpr auto session = record_test::error_of<parse_session_out>;
constexpr auto session_list = record_test::error_of<parse_session_list>;
constexpr auto approval = record_test::error_of<parse_approval_out>;
constexpr auto revoke_all = record_test::error_of<parse_revoke_all_out>;

constexpr std::string_view minimal_session =
    R"({"session_id":"s-1","mode":"desktop","granted_permissions":["screen_view"],"status":"connected",)"
    R"("assessment_mode":"none","created_at":"c"})";

constexpr std::string_view minimal_session_written =
    R"({"session_id":"s-1","mode":"desktop","granted_permissions":["screen_view"],"status":"connected",)"
    R"("started_at":null,"last_activity_at":null,"ended_at":null,"end_reason":null,"assessment_mode":"none",)"
    R"("student_consent_at":null,"institution_policy_reference":null,"created_at":"c"})";

constexpr std::string_view full_session_written =
    R"({"session_id":"s-2","mode":"files","granted_permissions":[],"status":"ended","started_at":"",)"
    R"("last_activity_at":"la","ended_at":"e","end_reason":"host_ended","assessment_mode":"exam",)"
    R"("student_consent_at":"sc","institution_policy_reference":"policy/7","created_at":"c"})";

constexpr std::string_view minimal_request =
    R"({"request_id":"r-1","requester":["Ann",null],"requesting_device":["1","Desk","windows",null,null],)"
    R"("requested_mode":"desktop","requested_permissions":[],"status":"approved","expires_at":"e","created_at":"c"})";

constexpr std::string_view minimal_request_written =
    R"({"request_id":"r-1","requester":{"display_name":"Ann","public_user_id":null},)"
    R"("requesting_device":{"public_device_id":"1","name":"Desk","platform":"windows","platform_version":null,)"
    R"("app_version":null},"requested_mode":"desktop","requested_permissions":[],"granted_permissions":null,)"
    R"("status":"approved","session_id":null,"expires_at":"e","responded_at":null,"created_at":"c"})";

TEST(SessionRecords, RepliesWriteEveryDeclaredKeyInOrder) {
  const std::string minimal(minimal_session);
  const std::string minimal_written(minimal_session_written);
  const std::string full_written(full_session_written);
  const std::string request(minimal_request);
  const std::string request_written(minimal_request_written);
  const ReplyCase cases[] = {
      {session_reply, minimal, minimal_written},
      {session_reply, R"({"ended_at":null,"peer":{"id":[1]},)" + minimal.substr(1) + "\n", minimal_written},
      {session_reply,
       R"({"created_at":"c","institution_policy_reference":"policy/7","student_consent_at":"sc",)"
       R"("assessment_mode":"exam","end_reason":"host_ended","ended_at":"e","last_activity_at":"la",)"
       R"("started_at":"","status":"ended","granted_permissions":[],"mode":"files","session_id":"s-2"})",
       full_written},
      {session_reply, R"(["s-2","files",[],"ended","","la","e","host_ended","exam","sc","policy/7","c"])",
       full_written},
      {list_reply, "[]", "[]"},
      {list_reply,
       "[" + minimal + R"(,["s-2","files",[],"ended","","la","e","host_ended","exam","sc","policy/7","c"]])",
       "[" + minimal_written + "," + full_written + "]"},
      {approval_reply,
       R"({"may_request_signaling_ticket":false,"granted_permissions":["screen_view"],"session_id":"s-1","request":)" +
           request + "}",
       R"({"request":)" + request_written +
           R"(,"session_id":"s-1","granted_permissions":["screen_view"],"may_request_signaling_ticket":false})"},
      {approval_reply, "[" + request + R"(,"s-1",[],true])",
       R"({"request":)" + request_written +
           R"(,"session_id":"s-1","granted_permissions":[],)"
           R"("may_request_signaling_ticket":true})"},
      {revoke_all_reply, R"({"revoked":4294967295})", R"({"revoked":4294967295})"},
      {revoke_all_reply, "[0]", R"({"revoked":0})"},
  };
  record_test::expect_replies(cases);
}

TEST(SessionRecords, RefusesRepliesThatBreakTheRecord) {
  const std::string base(minimal_session);
  const std::string approval_base =
      R"({"request":)" + std::string(minimal_request) +
      R"(,"session_id":"s-1","granted_permissions":[],"may_request_signaling_ticket":true})";
  const RefusalCase cases[] = {
      {session, record_test::with_member(base, "assessment_mode", nullptr), "invalid type: null, expected a string"},
      {session, record_test::without_member(base, "assessment_mode"), "missing field `assessment_mode`"},
      {session, record_test::with_member(base, "granted_permissions", nullptr),
       "invalid type: null, expected a sequence"},
      {session, R"({"status":"ended",)" + base.substr(1), "duplicate field `status`"},
      {session, R"({"ended_at":null,"ended_at":"e",)" + base.substr(1), "duplicate field `ended_at`"},
      {session, R"(["s","m",[],"st",null,null,null,null,"a",null,null])",
       "invalid length 11, expected struct SessionOut with 12 elements"},
      {session, R"(["s","m",[],"st",null,null,null,null,"a",null,null,"c",null])", "trailing characters"},
      {session, base + base, "trailing characters"},
      {session, "7", "invalid type: integer `7`, expected struct SessionOut"},
      {session_list, "[" + base + "," + record_test::without_member(base, "created_at") + "]",
       "missing field `created_at`"},
      {revoke_all, R"({"revoked":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {revoke_all, R"({"revoked":-1})", "invalid value: integer `-1`, expected u32"},
      {revoke_all, R"({"revoked":-0})", "invalid value: integer `-0`, expected u32"},
      {revoke_all, R"({"revoked":3.0})", "invalid type: floating point `3.0`, expected u32"},
      {revoke_all, R"({"revoked":1e2})", "invalid type: floating point `100.0`, expected u32"},
      {revoke_all, R"({"revoked":"5"})", "invalid type: string \"5\", expected u32"},
      {revoke_all, R"({"revoked":null})", "invalid type: null, expected u32"},
      {revoke_all, "[]", "invalid length 0, expected struct RevokeAllOut with 1 element"},
      {revoke_all, "{}", "missing field `revoked`"},
      {approval, record_test::without_member(approval_base, "may_request_signaling_ticket"),
       "missing field `may_request_signaling_ticket`"},
      {approval, record_test::with_member(approval_base, "may_request_signaling_ticket", nullptr),
       "invalid type: null, expected a boolean"},
      {approval, record_test::with_member(approval_base, "request", nullptr),
       "invalid type: null, expected struct RequestOut"},
      {approval, R"([null,"s",[]])", "invalid type: null, expected struct RequestOut"},
      {approval, "[" + std::string(minimal_request) + R"(,"s",[]])",
       "invalid length 3, expected struct ApprovalOut with 4 elements"},
  };
  record_test::expect_reasons(cases);
}

}  // namespace
}  // namespace brenvoly
