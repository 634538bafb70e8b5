#pragma once
// Where the signalling WebSocket is and the limits it runs with. The URL is the service origin
// with the scheme wss and the path "/api/v1/remote/signaling", derived from the API base URL in
// use, so an origin from the environment or a test that points the service clients elsewhere
// points the socket there too. Tests may replace both.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace brenvoly {

struct SignalingEndpoint {
  std::string url;  // wss://host[:port]/api/v1/remote/signaling
  // PEM anchors trusted besides the built-in roots (and, in development builds, the extra
  // anchor file), as for the HTTP clients: the environment's anchor, or a test's.
  std::string extra_trust_pem;
};

// The override when one is set; else the URL built from the service endpoint's API base URL
// (https://… /api/v1 becomes wss://… /api/v1/remote/signaling) and the service clients' extra
// anchors.
SignalingEndpoint signaling_endpoint();

// "wss" + the API base URL after its "https" + "/remote/signaling".
std::string signaling_url_for_api_base(const std::string& api_base_url);

// For tests only: none puts the derived endpoint back.
void override_signaling_endpoint(std::optional<SignalingEndpoint> endpoint);

struct SignalingLimits {
  // The authentication reply is awaited this long after the authenticate message was sent.
  std::chrono::milliseconds authentication_reply{std::chrono::seconds(10)};
  // The first heartbeat goes out at once, the next ones at this period.
  std::chrono::milliseconds heartbeat_period{std::chrono::seconds(25)};
  // A frame write (authenticate, heartbeat, relayed message, disconnect) that does not finish
  // in this time ends the connection: a peer that stops reading cannot hold the pump.
  std::chrono::milliseconds write_timeout{std::chrono::seconds(10)};
  // The close handshake on the stop path is given this long.
  std::chrono::milliseconds close_timeout{std::chrono::seconds(3)};
  // remote_signaling_send waits this long at most for room in the full outbound queue, while
  // it holds the active-session lock.
  std::chrono::milliseconds send_room_wait{std::chrono::seconds(3)};
  // The largest message read from or written to the socket. An SDP is at most 60,000 bytes;
  // the service takes frames up to 256 KiB.
  std::size_t max_message_bytes = 256 * 1024;
};

SignalingLimits signaling_limits();
// For tests only: none puts the defaults back.
void override_signaling_limits(std::optional<SignalingLimits> limits);

}  // namespace brenvoly
