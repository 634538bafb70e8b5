#include "remote_api/request_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::RefusalCase;
using record_test::ReplyCase;

constexpr auto request_reply = record_test::reply_of<parse_request_out, reply_request_out>;
constexpr auto list_reply = record_test::reply_of<parse_request_list, reply_request_list>;
constexpr auto request = record_test::error_of<parse_request_out>;
constexpr auto request_list = record_test::error_of<parse_request_list>;

// Only the required keys, nested records included.
constexpr std::string_view minimal =
    R"({"request_id":"r-1","requester":{"display_name":"Ann"},)"
    R"("requesting_device":{"public_device_id":"123 456 789","name":"Desk","platform":"windows"},)"
    R"("requested_mode":"desktop","requested_permissions":["screen_view"],"status":"pending",)"
    R"("expires_at":"2024-05-01T12:00:00","created_at":"2024-05-01T11:55:00Z"})";

constexpr std::string_view minimal_written =
    R"({"request_id":"r-1","requester":{"display_name":"Ann","public_user_id":null},)"
    R"("requesting_device":{"public_device_id":"123 456 789","name":"Desk","platform":"windows",)"
    R"("platform_version":null,"app_version":null},"requested_mode":"desktop",)"
    R"("requested_permissions":["screen_view"],"granted_permissions":null,"status":"pending","session_id":null,)"
    R"("expires_at":"2024-05-01T12:00:00","responded_at":null,"created_at":"2024-05-01T11:55:00Z"})";

constexpr std::string_view full_written =
    R"({"request_id":"r-2","requester":{"display_name":"","public_user_id":"u-1"},)"
    R"("requesting_device":{"public_device_id":"1","name":"N","platform":"linux","platform_version":"6.1",)"
    R"("app_version":"0.1.0"},"requested_mode":"files","requested_permissions":[],)"
    R"("granted_permissions":["file_transfer","file_transfer"],"status":"Approved?","session_id":"s-1",)"
    R"("expires_at":"","responded_at":"whenever","created_at":"c"})";

TEST(RequestOut, RepliesWriteEveryDeclaredKeyInOrder) {
  const std::string minimal_text(minimal);
  const std::string minimal_reply(minimal_written);
  const std::string full_reply(full_written);
  const ReplyCase cases[] = {
      {request_reply, minimal_text, minimal_reply},
      {request_reply,
       R"({"granted_permissions":null,"session_id":null,"responded_at":null,"target_public_device_id":"9",)" +
           minimal_text.substr(1),
       minimal_reply},
      // Reply order, extra keys at every level and unusual values do not matter.
      {request_reply,
       R"({"created_at":"c","responded_at":"whenever","expires_at":"","session_id":"s-1","status":"Approved?",)"
       R"("granted_permissions":["file_transfer","file_transfer"],"requested_permissions":[],)"
       R"("requested_mode":"files","requesting_device":{"app_version":"0.1.0","platform_version":"6.1",)"
       R"("platform":"linux","name":"N","public_device_id":"1","owner":"x"},)"
       R"("requester":{"email":"a@b","public_user_id":"u-1","display_name":""},"request_id":"r-2"})",
       full_reply},
      // The array form, nested records in either form of their own.
      {request_reply,
       R"(["r-2",["","u-1"],{"public_device_id":"1","name":"N","platform":"linux","platform_version":"6.1",)"
       R"("app_version":"0.1.0"},"files",[],["file_transfer","file_transfer"],"Approved?","s-1","","whenever","c"])",
       full_reply},
      {request_reply,
       R"(["r-1",{"display_name":"Ann"},["123 456 789","Desk","windows",null,null],"desktop",["screen_view"],)"
       R"(null,"pending",null,"2024-05-01T12:00:00",null,"2024-05-01T11:55:00Z"])",
       minimal_reply},
      {list_reply, " [ ]\n", "[]"},
      {list_reply, "[" + minimal_text + "," + minimal_text + "]", "[" + minimal_reply + "," + minimal_reply + "]"},
  };
  record_test::expect_replies(cases);
}

TEST(RequestOut, RefusesRepliesThatBreakTheRecord) {
  const std::string base(minimal);
  const auto device_without = [&](const char* key) {
    auto device = nlohmann::json::parse(base)["requesting_device"];
    device.erase(key);
    return record_test::with_member(base, "requesting_device", device);
  };
  const RefusalCase cases[] = {
      {request, record_test::with_member(base, "requester", nullptr),
       "invalid type: null, expected struct RequesterIdentityOut"},
      {request, record_test::without_member(base, "requester"), "missing field `requester`"},
      {request, record_test::with_member(base, "requesting_device", nullptr),
       "invalid type: null, expected struct RequestingDeviceOut"},
      {request, record_test::without_member(base, "requesting_device"), "missing field `requesting_device`"},
      {request, record_test::with_member(base, "requester", nlohmann::json::object()), "missing field `display_name`"},
      {request, record_test::with_member(base, "requester", nlohmann::json::array({"Ann"})),
       "invalid length 1, expected struct RequesterIdentityOut with 2 elements"},
      {request, device_without("public_device_id"), "missing field `public_device_id`"},
      {request, device_without("name"), "missing field `name`"},
      {request, device_without("platform"), "missing field `platform`"},
      {request, record_test::with_member(base, "request_id", 7), "invalid type: integer `7`, expected a string"},
      {request, record_test::with_member(base, "requested_permissions", nullptr),
       "invalid type: null, expected a sequence"},
      {request, record_test::with_member(base, "granted_permissions", nlohmann::json::array({"a", 1})),
       "invalid type: integer `1`, expected a string"},
      {request, R"({"status":"a",)" + base.substr(1), "duplicate field `status`"},
      {request, R"({"session_id":null,"session_id":"s",)" + base.substr(1), "duplicate field `session_id`"},
      {request, R"(["r",["a",null],["1","n","p",null,null],"m",[],null,"s",null,"e",null])",
       "invalid length 10, expected struct RequestOut with 11 elements"},
      {request, R"(["r",["a",null],["1","n","p",null,null],"m",[],null,"s",null,"e",null,"c",null])",
       "trailing characters"},
      {request, base + "x", "trailing characters"},
      {request_list, "[" + base + "," + record_test::without_member(base, "created_at") + "]",
       "missing field `created_at`"},
      {request_list, base, "invalid type: map, expected a sequence"},
      {request_list, "[] []", "trailing characters"},
  };
  record_test::expect_reasons(cases);
}

}  // namespace
}  // namespace brenvoly
