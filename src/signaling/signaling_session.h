#pragma once
// What the front end is told about the running signalling session: the reply of
// remote_signaling_start and remote_signaling_snapshot.

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/record.h"
#include "remote_api/signaling_ticket_records.h"

namespace brenvoly {

inline constexpr std::string_view negotiating_transport_status = "negotiating_encrypted_media";

struct SignalingSession {
  std::string session_id;
  std::string peer_role;                         // "host" or "controller"
  std::vector<std::string> granted_permissions;  // in the service's order
  std::string transport_status;
  std::vector<IceServerOut> ice_servers;  // with their user names and credentials
};

template <>
struct json::record_descriptor<SignalingSession> {
  static constexpr std::string_view name = "SignalingSession";
  static constexpr std::tuple fields{
      json::field("session_id", &SignalingSession::session_id),
      json::field("peer_role", &SignalingSession::peer_role),
      json::field("granted_permissions", &SignalingSession::granted_permissions),
      json::field("transport_status", &SignalingSession::transport_status),
      json::field("ice_servers", &SignalingSession::ice_servers),
  };
};

// A deep copy of all five fields.
SignalingSession clone_signaling_session(const SignalingSession& session);

// One compact object: session_id, peer_role, granted_permissions, transport_status,
// ice_servers (each {urls, username, credential}, an absent text as null).
std::string serialize_signaling_session(const SignalingSession& session);

}  // namespace brenvoly
