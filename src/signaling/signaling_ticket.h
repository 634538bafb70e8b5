#pragma once
// The first step of a signalling start once what ran was stopped: ask the service for a ticket
// bound to the session, record what came back without any secret, check the binding, and
// record the connection phase negotiating.

#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "api/app_error.h"
#include "lib/expected.h"
#include "lib/runtime.h"
#include "remote_api/signaling_ticket_records.h"

namespace brenvoly {

class AuthState;
class ConnectionState;
class CredentialStore;

inline constexpr std::string_view negotiating_message = "Approved \u2014 preparing secure connection";

// The service and credential-store calls run on the run-time's blocking pool.
Task<expected<SignalingTicketOut, AppError>> obtain_signaling_ticket(Runtime& runtime, CredentialStore& credentials,
                                                                     AuthState& auth, ConnectionState& connection,
                                                                     std::string_view session_id);

// {"urls", "username_present", "credential_present", "fields"} of one raw ice_servers element.
nlohmann::json summarize_raw_ice_server(const nlohmann::json& server);
// {"urls", "username_present", "credential_present"} of each decoded server, in order.
std::vector<nlohmann::json> summarize_ice_servers(const std::vector<IceServerOut>& servers);

}  // namespace brenvoly
