#include "signaling/signaling_ticket.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "api/error_body.h"
#include "api/service_endpoint.h"
#include "api/transport_error.h"
#include "auth/auth_state.h"
#include "auth/device_credentials.h"
#include "connection/connection_state.h"
#include "json/decode_value.h"
#include "lib/ascii_text.h"
#include "remote_api/remote_api_error.h"
#include "remote_api/remote_client.h"
#include "remote_api/request_helpers.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;

void record(std::string_view stage, std::string_view session_id, Json details = Json::object()) {
  record_runtime_diagnostic(native_diagnostic_source, stage, session_id, std::move(details));
}

bool non_empty_string_member(const Json& object, const char* key) {
  if (!object.is_object()) return false;
  const auto found = object.find(key);
  return found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

// The member names of an object, in ascending byte order; none for anything else.
Json member_names(const Json& value) {
  Json names = Json::array();
  if (!value.is_object()) return names;
  for (const auto& [key, member] : value.items()) names.push_back(key);  // nlohmann keeps them sorted
  return names;
}

// The header's value when every byte is a tab or printable ASCII.
std::optional<std::string> printable_content_type(const HttpResponse& response) {
  for (const HttpHeader& header : response.headers) {
    if (!ascii_iequals(header.name, "content-type")) continue;
    const bool printable = std::ranges::all_of(header.value, [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
    });
    if (printable) return header.value;
    return std::nullopt;
  }
  return std::nullopt;
}

Json raw_ice_servers(const Json& root, const char* key) {
  Json summaries = Json::array();
  if (!root.is_object()) return summaries;
  const auto found = root.find(key);
  if (found == root.end() || !found->is_array()) return summaries;
  for (const Json& server : *found) summaries.push_back(summarize_raw_ice_server(server));
  return summaries;
}

std::size_t raw_count(const Json& root, const char* key) {
  if (!root.is_object()) return 0;
  const auto found = root.find(key);
  return found != root.end() && found->is_array() ? found->size() : 0;
}

Json raw_response_summary(const std::string& url, std::uint16_t status, const std::optional<std::string>& content_type,
                          std::size_t body_length, const Json& root) {
  Json wrappers = Json::array();
  if (root.is_object()) {
    for (const char* name : {"data", "ticket", "result"}) {
      const auto found = root.find(name);
      if (found != root.end() && found->is_object()) wrappers.push_back(name);
    }
  }
  return Json{
      {"request_url", url},
      {"http_status", status},
      {"content_type", content_type ? Json(*content_type) : Json(nullptr)},
      {"body_length", body_length},
      {"json_root_type", root.is_object() ? "object" : root.is_array() ? "array" : "scalar"},
      {"top_level_fields", member_names(root)},
      {"wrapper_fields", wrappers},
      {"ice_servers_raw_count", raw_count(root, "ice_servers")},
      {"iceServers_raw_count", raw_count(root, "iceServers")},
      {"ice_servers", raw_ice_servers(root, "ice_servers")},
      {"iceServers", raw_ice_servers(root, "iceServers")},
      {"ticket_present", non_empty_string_member(root, "ticket")},
  };
}

void trace(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

struct TicketExchange {
  std::string url;
  std::uint16_t status = 0;
  std::optional<std::string> content_type;
  std::string body;
};

// Steps 6 to 9: the request and the whole answer body.
expected<TicketExchange, AppError> request_ticket(std::string_view access_token, const DeviceProof& proof,
                                                  std::string_view session_id) {
  auto segment = encode_path_segment(session_id);
  if (!segment) return unexpected(std::move(segment).error());
  HttpClient client = build_remote_client(service_endpoint().client_options);
  TicketExchange exchange;
  exchange.url = remote_api_url("sessions/" + *segment + "/signaling-ticket");
  HttpRequest request{HttpMethod::post, exchange.url, std::string(access_token), {}, std::nullopt};
  request.body = HttpBody{"application/json", device_proof_body(proof).dump(-1, ' ', false, Json::error_handler_t::replace)};
  auto response = client.send(request);
  if (!response) return unexpected(map_http_client_error(std::move(response).error()));
  exchange.status = response->status;
  exchange.content_type = printable_content_type(*response);
  if (!is_success_status(response->status)) {
    return unexpected(map_remote_api_error(response->status, error_body_text(*response)));
  }
  if (!response->body) return unexpected(map_http_client_error(std::move(response->body).error()));
  exchange.body = std::move(*response->body);
  return exchange;
}

}  // namespace

Json summarize_raw_ice_server(const Json& server) {
  Json urls = Json::array();
  if (server.is_object()) {
    const auto found = server.find("urls");
    if (found != server.end() && found->is_array()) {
      for (const Json& url : *found) {
        if (url.is_string()) urls.push_back(url);
      }
    }
  }
  return Json{{"urls", urls},
              {"username_present", non_empty_string_member(server, "username")},
              {"credential_present", non_empty_string_member(server, "credential")},
              {"fields", member_names(server)}};
}

std::vector<Json> summarize_ice_servers(const std::vector<IceServerOut>& servers) {
  std::vector<Json> summaries;
  summaries.reserve(servers.size());
  for (const IceServerOut& server : servers) {
    summaries.push_back(Json{{"urls", server.urls},
                             {"username_present", server.username.has_value() && !server.username->empty()},
                             {"credential_present", server.credential.has_value() && !server.credential->empty()}});
  }
  return summaries;
}

Task<expected<SignalingTicketOut, AppError>> obtain_signaling_ticket(Runtime& runtime, CredentialStore& credentials,
                                                                     AuthState& auth, ConnectionState& connection,
                                                                     std::string_view session_id) {
  record("signaling_start", session_id);

  auto token = access_token(auth);
  if (!token) co_return unexpected(std::move(token).error());
  auto proof = co_await runtime.run_blocking([&] { return read_device_proof(credentials); });
  if (!proof) co_return unexpected(std::move(proof).error());
  record("ticket_request_started", session_id);

  auto exchange = co_await runtime.run_blocking([&] { return request_ticket(token->view(), *proof, session_id); });
  if (!exchange) co_return unexpected(std::move(exchange).error());

  auto root = json::parse_json_value(exchange->body);
  if (!root) co_return unexpected(AppError::invalid_response(std::move(root).error()));
  record("signaling_ticket_raw_response", session_id,
         raw_response_summary(exchange->url, exchange->status, exchange->content_type, exchange->body.size(), *root));

  auto ticket = read_signaling_ticket_out_value(*root);
  if (!ticket) co_return unexpected(AppError::invalid_response(std::move(ticket).error()));
  record("signaling_ticket_deserialized", session_id,
         Json{{"ice_servers_parsed_count", ticket->ice_servers.size()},
              {"ice_servers", summarize_ice_servers(ticket->ice_servers)}});
  record("ticket_obtained", session_id,
         Json{{"role", ticket->peer_role},
              {"grants", ticket->granted_permissions},
              {"websocket_path", ticket->websocket_path},
              {"ice_server_count", ticket->ice_servers.size()}});
  trace("REMOTE_TRACE SIGNALING_TICKET_OBTAINED\n");

  const bool known_role = ticket->peer_role == "host" || ticket->peer_role == "controller";
  if (ticket->session_id != session_id || !known_role) {
    co_return unexpected(AppError::invalid_response("signaling ticket binding mismatch"));
  }
  set_connection_phase(connection, ConnectionPhase::negotiating, negotiating_message);
  co_return std::move(*ticket);
}

}  // namespace brenvoly
