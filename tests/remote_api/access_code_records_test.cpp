#include "remote_api/access_code_records.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "remote_api/record_cases.h"

namespace brenvoly {
namespace {

using record_test::error_of;
using record_test::RefusalCase;
using record_test::reply_of;
using record_test::ReplyCase;

// The validation's nonce authorises the next request and stays in the back end.
static_assert(!json::writable_record<PasscodeValidationOut>);

constexpr auto lookup_reply = reply_of<parse_device_lookup_out, write_device_lookup_out>;
constexpr auto passcode_reply = reply_of<parse_passcode_out, write_passcode_out>;
constexpr auto status_reply = reply_of<parse_passcode_status_out, write_passcode_status_out>;

constexpr auto lookup = error_of<parse_device_lookup_out>;
constexpr auto passcode = error_of<parse_passcode_out>;
constexpr auto status = error_of<parse_passcode_status_out>;
constexpr auto validation = error_of<parse_passcode_validation_out>;

constexpr std::string_view lookup_body =
    R"({"public_device_id":"123456789","account_name":"Ann","device_name":"Desk","platform":"windows",)"
    R"("availability":"online","may_request_connection":true})";

TEST(AccessCodeRecords, RepliesKeepEveryValueAndWriteAbsentAsNull) {
  const ReplyCase cases[] = {
      {lookup_reply, R"({"owner":{"id":1},)" + std::string(lookup_body.substr(1)), std::string(lookup_body)},
      {lookup_reply,
       R"({"may_request_connection":false,"availability":"","platform":"p","device_name":"d\u00e9","account_name":"",)"
       R"("public_device_id":"1"})",
       "{\"public_device_id\":\"1\",\"account_name\":\"\",\"device_name\":\"d\xC3\xA9\",\"platform\":\"p\","
       "\"availability\":\"\",\"may_request_connection\":false}"},
      {lookup_reply, R"(["123456789","Ann","Desk","windows","online",true])", std::string(lookup_body)},
      {passcode_reply, R"({"passcode":"482 913"})", R"({"passcode":"482 913","expires_at":null})"},
      {passcode_reply, R"({"passcode":"1","expires_at":null})", R"({"passcode":"1","expires_at":null})"},
      {passcode_reply, R"({"expires_at":"1999-01-01T00:00:00Z","passcode":""})",
       R"({"passcode":"","expires_at":"1999-01-01T00:00:00Z"})"},
      {passcode_reply, R"(["1",null])", R"({"passcode":"1","expires_at":null})"},
      {status_reply, R"({"active":false})",
       R"({"active":false,"passcode":null,"expires_at":null,"locked_until":null})"},
      {status_reply, R"({"locked_until":"later","active":true,"passcode":"9","expires_at":"soon"})",
       R"({"active":true,"passcode":"9","expires_at":"soon","locked_until":"later"})"},
      {status_reply, "[true,null,\"soon\",null]\n\r\n",
       R"({"active":true,"passcode":null,"expires_at":"soon","locked_until":null})"},
  };
  record_test::expect_replies(cases);
}

TEST(AccessCodeRecords, RefusesRepliesThatBreakTheRecord) {
  std::vector<RefusalCase> cases = {
      {lookup, record_test::without_member(lookup_body, "account_name"), "missing field `account_name`"},
      {lookup, record_test::with_member(lookup_body, "may_request_connection", "true"),
       "invalid type: string \"true\", expected a boolean"},
      {lookup, record_test::with_member(lookup_body, "may_request_connection", 1),
       "invalid type: integer `1`, expected a boolean"},
      {lookup, R"(["1","Ann","Desk","windows","online"])",
       "invalid length 5, expected struct DeviceLookupOut with 6 elements"},
      {lookup, R"(["1","Ann","Desk","windows","online",true,null])", "trailing characters"},
      {lookup, std::string(lookup_body) + " {}", "trailing characters"},
      {passcode, R"({"passcode":null})", "invalid type: null, expected a string"},
      {passcode, R"({"expires_at":"e"})", "missing field `passcode`"},
      {passcode, R"({"passcode":"1","passcode":"1"})", "duplicate field `passcode`"},
      {passcode, R"({"expires_at":null,"passcode":"1","expires_at":"e"})", "duplicate field `expires_at`"},
      {passcode, R"({"passcode":"1","expires_at":1700000000})",
       "invalid type: integer `1700000000`, expected a string"},
      {passcode, R"(["1"])", "invalid length 1, expected struct PasscodeOut with 2 elements"},
      {passcode, R"("482913")", "invalid type: string \"482913\", expected struct PasscodeOut"},
      {status, R"({"passcode":"1"})", "missing field `active`"},
      {status, R"({"active":false,"locked_until":5})", "invalid type: integer `5`, expected a string"},
      {status, "[false,null,null]", "invalid length 3, expected struct PasscodeStatusOut with 4 elements"},
      {validation, R"({"authorization_nonce":"n"})", "missing field `valid`"},
      {validation, R"({"valid":"false"})", "invalid type: string \"false\", expected a boolean"},
      {validation, "[true]", "invalid length 1, expected struct PasscodeValidationOut with 2 elements"},
  };
  for (const auto* key : {"public_device_id", "account_name", "device_name", "platform", "availability"}) {
    cases.push_back(
        {lookup, record_test::with_member(lookup_body, key, nullptr), "invalid type: null, expected a string"});
  }
  cases.push_back({lookup, record_test::with_member(lookup_body, "may_request_connection", nullptr),
                   "invalid type: null, expected a boolean"});
  record_test::expect_reasons(cases);
}

struct ValidationCase {
  std::string body;
  bool valid;
  std::optional<std::string> nonce;
};

TEST(PasscodeValidationOut, ReadsTheVerdictWithOrWithoutANonce) {
  const ValidationCase cases[] = {
      {R"({"valid":false})", false, std::nullopt},
      {R"({"valid":true})", true, std::nullopt},
      {R"({"valid":true,"authorization_nonce":null})", true, std::nullopt},
      {R"({"authorization_nonce":"n-1","valid":true,"reason":"ok"})", true, "n-1"},
      {R"([true,"n-1"])", true, "n-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto result = parse_passcode_validation_out(c.body);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->valid, c.valid);
    EXPECT_EQ(result->authorization_nonce, c.nonce);
  }
}

}  // namespace
}  // namespace brenvoly
