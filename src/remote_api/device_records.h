#pragma once
// Registered devices: the record of one device, the list of the user's devices, and the
// registration of this device (its request body and the service's answer). Read from the reply
// text. The registration answer carries the device's secret and is never written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct DeviceOut {
  std::string public_device_id;
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
  std::string status;
  bool trusted = false;
  std::string presence;
  std::optional<std::string> last_seen_at;
  std::optional<std::string> revoked_at;
  std::string created_at;
  std::string updated_at;
};

struct DeviceListOut {
  std::vector<DeviceOut> items;
  std::uint64_t total = 0;  // the service's count, never compared with the items
};

struct DeviceRegistrationResponse {
  std::string public_device_id;
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
  std::string presence;
  std::string registration_secret;
};

struct DeviceRegistrationRequest {
  std::string device_name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
  std::string device_fingerprint;
};

template <>
struct json::record_descriptor<DeviceOut> {
  static constexpr std::string_view name = "DeviceOut";
  static constexpr std::tuple fields{
      json::field("public_device_id", &DeviceOut::public_device_id),
      json::field("device_name", &DeviceOut::device_name),
      json::field("platform", &DeviceOut::platform),
      json::field("platform_version", &DeviceOut::platform_version),
      json::field("app_version", &DeviceOut::app_version),
      json::field("status", &DeviceOut::status),
      json::field("trusted", &DeviceOut::trusted),
      json::field("presence", &DeviceOut::presence),
      json::field("last_seen_at", &DeviceOut::last_seen_at),
      json::field("revoked_at", &DeviceOut::revoked_at),
      json::field("created_at", &DeviceOut::created_at),
      json::field("updated_at", &DeviceOut::updated_at),
  };
};

template <>
struct json::record_descriptor<DeviceListOut> {
  static constexpr std::string_view name = "DeviceListOut";
  static constexpr std::tuple fields{
      json::field("items", &DeviceListOut::items),
      json::field("total", &DeviceListOut::total),
  };
};

template <>
struct json::record_descriptor<DeviceRegistrationResponse> {
  static constexpr std::string_view name = "DeviceRegistrationResponse";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{
      json::field("public_device_id", &DeviceRegistrationResponse::public_device_id),
      json::field("device_name", &DeviceRegistrationResponse::device_name),
      json::field("platform", &DeviceRegistrationResponse::platform),
      json::field("platform_version", &DeviceRegistrationResponse::platform_version),
      json::field("app_version", &DeviceRegistrationResponse::app_version),
      json::field("presence", &DeviceRegistrationResponse::presence),
      json::field("registration_secret", &DeviceRegistrationResponse::registration_secret),
  };
};

template <>
struct json::record_descriptor<DeviceRegistrationRequest> {
  static constexpr std::string_view name = "DeviceRegistrationRequest";
  static constexpr std::tuple fields{
      json::field("device_name", &DeviceRegistrationRequest::device_name),
      json::field("platform", &DeviceRegistrationRequest::platform),
      json::field("platform_version", &DeviceRegistrationRequest::platform_version),
      json::field("app_version", &DeviceRegistrationRequest::app_version),
      json::field("device_fingerprint", &DeviceRegistrationRequest::device_fingerprint),
  };
};

expected<DeviceOut, std::string> parse_device_out(std::string_view body);
expected<DeviceListOut, std::string> parse_device_list_out(std::string_view body);
expected<DeviceRegistrationResponse, std::string> parse_device_registration_response(std::string_view body);

// The replies of remote_heartbeat and remote_devices.
std::string reply_device_out(const DeviceOut& device);
std::string write_device_list_out(const DeviceListOut& devices);

// The body of POST remote/devices/register, keys in declared order.
std::string write_device_registration_request(const DeviceRegistrationRequest& request);

}  // namespace brenvoly
