#include "signaling/signaling_connect.h"

#include <boost/asio/this_coro.hpp>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "api/trust_anchors.h"
#include "json/decode_value.h"
#include "lib/utf8.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "signaling/signaling_endpoint.h"
#include "signaling/signaling_message.h"
#include "signaling/signaling_pump.h"
#include "signaling/signaling_state.h"
#include "signaling/signaling_ticket.h"
#include "signaling/websocket_client.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

void record(std::string_view stage, std::string_view session_id, Json details = Json::object()) {
  record_runtime_diagnostic(native_diagnostic_source, stage, session_id, std::move(details));
}

void trace(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

// The member as received, of any kind; null when absent or when the reply is no object.
Json reply_member(const Json& reply, const char* key) {
  if (!reply.is_object()) return nullptr;
  const auto found = reply.find(key);
  return found == reply.end() ? Json(nullptr) : *found;
}

bool string_member_equals(const Json& reply, const char* key, std::string_view expected) {
  const Json member = reply_member(reply, key);
  return member.is_string() && member.get_ref<const std::string&>() == expected;
}

AppError stopped_during_start() { return AppError::remote_api("signaling stopped during start"); }

// The text of the reply frame (step 8).
expected<std::string, std::string> reply_text(const WebSocketRead& reply) {
  if (reply.outcome == WebSocketRead::Outcome::closed) {
    if (!is_valid_utf8(reply.payload)) return unexpected(std::string("close reason is not UTF-8"));
    return reply.payload;
  }
  if (!is_valid_utf8(reply.payload)) return unexpected(std::string("payload is not UTF-8"));
  return reply.payload;
}

}  // namespace

expected<std::string, AppError> map_non_text_authentication(expected<std::string, std::string> text) {
  if (!text) return unexpected(AppError::invalid_response("non-text signaling authentication"));
  return std::move(*text);
}

expected<Json, AppError> map_invalid_authentication_json(expected<Json, std::string> value) {
  if (!value) return unexpected(AppError::invalid_response("invalid signaling authentication"));
  return std::move(*value);
}

std::string authenticate_message_text(std::string_view ticket) {
  return Json{{"ticket", ticket}, {"type", "authenticate"}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Task<expected<SignalingSession, AppError>> start_signaling(Runtime& runtime, CredentialStore& credentials,
                                                           AuthState& auth, ConnectionState& connection,
                                                           SignalingState& signaling, std::string_view session_id) {
  // Until it stores its session or fails, the start counts as live: ending another session then
  // leaves it alone. Listing it and reading the stop count are one step with the stop.
  const auto starting = co_await stop_signaling_for_restart(signaling, std::string(session_id));
  auto ticket = co_await obtain_signaling_ticket(runtime, credentials, auth, connection, session_id);
  if (!ticket) co_return unexpected(std::move(ticket).error());
  auto session = co_await connect_signaling(signaling, session_id, std::move(*ticket), starting->stop_generation());
  co_return session;
}

Task<expected<SignalingSession, AppError>> connect_signaling(SignalingState& signaling, std::string_view session_id,
                                                             SignalingTicketOut ticket,
                                                             std::uint64_t start_generation) {
  // A stop while the ticket was requested: no socket is opened for a start that cannot store.
  if (signaling.stop_generation.load() != start_generation) co_return unexpected(stopped_during_start());

  const SignalingEndpoint endpoint = signaling_endpoint();
  const SignalingLimits limits = signaling_limits();
  record("websocket_connect_started", session_id, {{"configured_url", endpoint.url}});

  // Arguments are built before each co_await: GCC 12 mishandles temporaries inside a co_await
  // expression.
  const boost::asio::any_io_executor executor = co_await boost::asio::this_coro::executor;
  WebSocketOptions options{endpoint.url, trusted_roots_pem(endpoint.extra_trust_pem), limits.max_message_bytes};
  auto opened = co_await open_websocket(executor, std::move(options));
  if (!opened) co_return unexpected(AppError::remote_api("signaling connection failed"));
  const std::shared_ptr<WebSocketConnection> connection = std::move(*opened);
  // Every failure below drops the connection without a close frame or a goodbye.
  struct AbortUnlessHandedOver {
    std::shared_ptr<WebSocketConnection> connection;
    ~AbortUnlessHandedOver() {
      if (connection) connection->abort();
    }
  } abort_on_failure{connection};

  record("websocket_connected", session_id);
  record("SIGNALING_SOCKET_OPEN", session_id);
  trace("REMOTE_TRACE SIGNALING_SOCKET_OPENED\n");

  std::string authenticate = authenticate_message_text(ticket.ticket);
  const auto sent = co_await connection->write_text(std::move(authenticate), limits.write_timeout);
  if (!sent) co_return unexpected(AppError::remote_api("signaling authentication failed"));
  record("websocket_authentication_sent", session_id);

  // Pings and pongs before the reply are answered by the client and skipped; the first message
  // or close frame is the reply.
  const WebSocketRead reply = co_await connection->read(limits.authentication_reply);
  switch (reply.outcome) {
    case WebSocketRead::Outcome::message:
    case WebSocketRead::Outcome::closed:
      break;
    case WebSocketRead::Outcome::timed_out:
      co_return unexpected(AppError::remote_api("signaling authentication timed out"));
    case WebSocketRead::Outcome::ended:
      co_return unexpected(AppError::remote_api("signaling closed during authentication"));
    default:
      co_return unexpected(AppError::remote_api("signaling authentication failed"));
  }
  auto text = map_non_text_authentication(reply_text(reply));
  if (!text) co_return unexpected(std::move(text).error());
  auto parsed = map_invalid_authentication_json(json::parse_json_value(*text));
  if (!parsed) co_return unexpected(std::move(parsed).error());
  const Json& answer = *parsed;

  record("websocket_authentication_received", session_id,
         {{"message_type", reply_member(answer, "type")},
          {"role", reply_member(answer, "peer_role")},
          {"response_session", reply_member(answer, "session_id")},
          {"grants", reply_member(answer, "granted_permissions")}});

  if (!string_member_equals(answer, "type", "authenticated") ||
      !string_member_equals(answer, "session_id", session_id) ||
      !string_member_equals(answer, "peer_role", ticket.peer_role)) {
    co_return unexpected(AppError::remote_api("signaling authentication binding rejected"));
  }
  const Json granted_member = reply_member(answer, "granted_permissions");
  const std::vector<std::string> granted =
      granted_member.is_array() ? string_elements(granted_member) : ticket.granted_permissions;
  if (granted != ticket.granted_permissions) {
    co_return unexpected(AppError::invalid_response("signaling permission binding mismatch"));
  }

  trace("REMOTE_TRACE ROLE_AUTHENTICATED\n");
  record("role_authenticated", session_id, {{"role", ticket.peer_role}, {"grants", ticket.granted_permissions}});

  SignalingSession session{std::string(session_id), ticket.peer_role, ticket.granted_permissions,
                           std::string(negotiating_transport_status), std::move(ticket.ice_servers)};

  auto link = new_signaling_link(signaling, std::string(session_id), session.granted_permissions);
  ActiveSignaling active{std::string(session_id), clone_signaling_session(session), OutboundSender(link),
                         StopSender(link)};
  spawn_signaling_pump(
      PumpHandover{std::exchange(abort_on_failure.connection, nullptr), std::string(session_id), link, signaling.inbound, limits});

  {
    const auto guard = co_await signaling.active_mutex.lock();
    if (signaling.stop_generation.load() != start_generation) {
      // A stop came while this start was under way: its session must not come back. Dropping
      // `active` stops the pump, which says goodbye to the service.
      co_return unexpected(stopped_during_start());
    }
    // Whatever was checked against a session this one replaces no longer holds.
    end_host_bindings(signaling);
    active.binding_generation = signaling.binding_generation.load();
    signaling.active.reset();
    signaling.active.emplace(std::move(active));
  }
  co_return session;
}

}  // namespace brenvoly
