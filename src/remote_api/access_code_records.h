#pragma once
// The partner lookup and the access-code replies, read from the reply text. The access code is a
// run-time secret that only passes from the service's reply to the command's reply; the
// validation's authorisation nonce never leaves the back end.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct DeviceLookupOut {
  std::string public_device_id;
  std::string account_name;
  std::string device_name;
  std::string platform;
  std::string availability;
  bool may_request_connection = false;
};

struct PasscodeOut {
  std::string passcode;
  std::optional<std::string> expires_at;
};

struct PasscodeStatusOut {
  bool active = false;
  std::optional<std::string> passcode;
  std::optional<std::string> expires_at;
  std::optional<std::string> locked_until;
};

struct PasscodeValidationOut {
  bool valid = false;
  std::optional<std::string> authorization_nonce;
};

template <>
struct json::record_descriptor<DeviceLookupOut> {
  static constexpr std::string_view name = "DeviceLookupOut";
  static constexpr std::tuple fields{
      json::field("public_device_id", &DeviceLookupOut::public_device_id),
      json::field("account_name", &DeviceLookupOut::account_name),
      json::field("device_name", &DeviceLookupOut::device_name),
      json::field("platform", &DeviceLookupOut::platform),
      json::field("availability", &DeviceLookupOut::availability),
      json::field("may_request_connection", &DeviceLookupOut::may_request_connection),
  };
};

template <>
struct json::record_descriptor<PasscodeOut> {
  static constexpr std::string_view name = "PasscodeOut";
  static constexpr std::tuple fields{
      json::field("passcode", &PasscodeOut::passcode),
      json::field("expires_at", &PasscodeOut::expires_at),
  };
};

template <>
struct json::record_descriptor<PasscodeStatusOut> {
  static constexpr std::string_view name = "PasscodeStatusOut";
  static constexpr std::tuple fields{
      json::field("active", &PasscodeStatusOut::active),
      json::field("passcode", &PasscodeStatusOut::passcode),
      json::field("expires_at", &PasscodeStatusOut::expires_at),
      json::field("locked_until", &PasscodeStatusOut::locked_until),
  };
};

template <>
struct json::record_descriptor<PasscodeValidationOut> {
  static constexpr std::string_view name = "PasscodeValidationOut";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{
      json::field("valid", &PasscodeValidationOut::valid),
      json::field("authorization_nonce", &PasscodeValidationOut::authorization_nonce),
  };
};

expected<DeviceLookupOut, std::string> parse_device_lookup_out(std::string_view body);
expected<PasscodeOut, std::string> parse_passcode_out(std::string_view body);
expected<PasscodeStatusOut, std::string> parse_passcode_status_out(std::string_view body);
expected<PasscodeValidationOut, std::string> parse_passcode_validation_out(std::string_view body);

// The replies of remote_lookup, remote_passcode_generate and remote_passcode_status.
std::string write_device_lookup_out(const DeviceLookupOut& lookup);
std::string write_passcode_out(const PasscodeOut& passcode);
std::string write_passcode_status_out(const PasscodeStatusOut& status);

}  // namespace brenvoly
