#pragma once
// A connection request as the service keeps it, with who asks and from which device. Read from
// the reply text and written back unchanged: the back end checks no status, mode or time.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct RequesterIdentityOut {
  std::string display_name;
  std::optional<std::string> public_user_id;
};

struct RequestingDeviceOut {
  std::string public_device_id;
  std::string name;
  std::string platform;
  std::optional<std::string> platform_version;
  std::optional<std::string> app_version;
};

struct RequestOut {
  std::string request_id;
  RequesterIdentityOut requester;
  RequestingDeviceOut requesting_device;
  std::string requested_mode;
  std::vector<std::string> requested_permissions;
  std::optional<std::vector<std::string>> granted_permissions;
  std::string status;
  std::optional<std::string> session_id;
  std::string expires_at;
  std::optional<std::string> responded_at;
  std::string created_at;
};

template <>
struct json::record_descriptor<RequesterIdentityOut> {
  static constexpr std::string_view name = "RequesterIdentityOut";
  static constexpr std::tuple fields{
      json::field("display_name", &RequesterIdentityOut::display_name),
      json::field("public_user_id", &RequesterIdentityOut::public_user_id),
  };
};

template <>
struct json::record_descriptor<RequestingDeviceOut> {
  static constexpr std::string_view name = "RequestingDeviceOut";
  static constexpr std::tuple fields{
      json::field("public_device_id", &RequestingDeviceOut::public_device_id),
      json::field("name", &RequestingDeviceOut::name),
      json::field("platform", &RequestingDeviceOut::platform),
      json::field("platform_version", &RequestingDeviceOut::platform_version),
      json::field("app_version", &RequestingDeviceOut::app_version),
  };
};

template <>
struct json::record_descriptor<RequestOut> {
  static constexpr std::string_view name = "RequestOut";
  static constexpr std::tuple fields{
      json::field("request_id", &RequestOut::request_id),
      json::field("requester", &RequestOut::requester),
      json::field("requesting_device", &RequestOut::requesting_device),
      json::field("requested_mode", &RequestOut::requested_mode),
      json::field("requested_permissions", &RequestOut::requested_permissions),
      json::field("granted_permissions", &RequestOut::granted_permissions),
      json::field("status", &RequestOut::status),
      json::field("session_id", &RequestOut::session_id),
      json::field("expires_at", &RequestOut::expires_at),
      json::field("responded_at", &RequestOut::responded_at),
      json::field("created_at", &RequestOut::created_at),
  };
};

expected<RequestOut, std::string> parse_request_out(std::string_view body);
expected<std::vector<RequestOut>, std::string> parse_request_list(std::string_view body);

// The replies of remote_request_create, remote_request_action and remote_requests.
std::string reply_request_out(const RequestOut& request);
std::string reply_request_list(const std::vector<RequestOut>& requests);

}  // namespace brenvoly
