#pragma once
// A connection request as request_connection receives it, and its checks. The relay it would
// reach does not serve this build, so a request that passes is recorded as failed.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "api/app_error.h"
#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct ConnectionRequest {
  std::string partnerId;
  std::optional<std::string> passcode;  // absent, null and "" all mean none
  std::string connectionType;           // "desktop" or "files"
  friend bool operator==(const ConnectionRequest&, const ConnectionRequest&) = default;
};

template <>
struct json::record_descriptor<ConnectionRequest> {
  static constexpr std::string_view name = "ConnectionRequest";
  static constexpr std::tuple fields{
      json::field("partnerId", &ConnectionRequest::partnerId),
      json::field("passcode", &ConnectionRequest::passcode),
      json::field("connectionType", &ConnectionRequest::connectionType),
  };
};

// An object with these keys (others ignored), or an array of the three values in this order.
expected<ConnectionRequest, std::string> read_connection_request_value(const nlohmann::json& value);

// The partner ID, then the connection type, then the passcode's length; the first that fails
// gives its invalid_connection_request.
expected<void, AppError> check_connection_request(const ConnectionRequest& request);

}  // namespace brenvoly
