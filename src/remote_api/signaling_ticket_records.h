#pragma once
// The signalling ticket and the ICE servers it offers. The ticket is read from a value that the
// caller parsed from the reply first; a failure keeps the reader's own text, which reaches the
// front end. The ticket is a bearer credential and is never written; the ICE servers are, since
// the front end configures its peer connection with them.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "lib/expected.h"

namespace brenvoly {

struct IceServerOut {
  std::vector<std::string> urls;
  std::optional<std::string> username;
  std::optional<std::string> credential;
};

struct SignalingTicketOut {
  std::string ticket;
  std::string session_id;
  std::string peer_role;
  std::vector<std::string> granted_permissions;
  std::string websocket_path;
  std::vector<IceServerOut> ice_servers;
};

// An array of the URL list alone is a server without credentials.
template <>
struct json::record_descriptor<IceServerOut> {
  static constexpr std::string_view name = "IceServerOut";
  static constexpr std::tuple fields{
      json::field("urls", &IceServerOut::urls),
      json::field("username", &IceServerOut::username, json::defaulted),
      json::field("credential", &IceServerOut::credential, json::defaulted),
  };
};

// A missing "ice_servers" is no server; null there is refused.
template <>
struct json::record_descriptor<SignalingTicketOut> {
  static constexpr std::string_view name = "SignalingTicketOut";
  static constexpr bool never_written = true;
  static constexpr std::tuple fields{
      json::field("ticket", &SignalingTicketOut::ticket),
      json::field("session_id", &SignalingTicketOut::session_id),
      json::field("peer_role", &SignalingTicketOut::peer_role),
      json::field("granted_permissions", &SignalingTicketOut::granted_permissions),
      json::field("websocket_path", &SignalingTicketOut::websocket_path),
      json::field("ice_servers", &SignalingTicketOut::ice_servers, json::defaulted),
  };
};

expected<SignalingTicketOut, std::string> read_signaling_ticket_out_value(const nlohmann::json& value);

// Appends one entry of a signalling session's ICE server list.
void write_ice_server_out(const IceServerOut& server, std::string& out);

}  // namespace brenvoly
