#pragma once
// remote_signaling_start's flow: the ticket (signaling_ticket.h), then the WebSocket, its
// authentication with the ticket, the checks of the service's reply, the pump, and the stored
// session.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "api/app_error.h"
#include "lib/expected.h"
#include "lib/runtime.h"
#include "remote_api/signaling_ticket_records.h"
#include "signaling/signaling_session.h"

namespace brenvoly {

class AuthState;
class ConnectionState;
class CredentialStore;
struct SignalingState;

Task<expected<SignalingSession, AppError>> start_signaling(Runtime& runtime, CredentialStore& credentials,
                                                           AuthState& auth, ConnectionState& connection,
                                                           SignalingState& signaling, std::string_view session_id);

// Consumes the ticket. `start_generation` is the state's stop count when the start began: when
// a stop (relay stop, live-session teardown) came since, nothing is stored and the start fails
// with "signaling stopped during start".
Task<expected<SignalingSession, AppError>> connect_signaling(SignalingState& signaling, std::string_view session_id,
                                                             SignalingTicketOut ticket,
                                                             std::uint64_t start_generation);

// The reply frame's text, or invalid_response "non-text signaling authentication".
expected<std::string, AppError> map_non_text_authentication(expected<std::string, std::string> text);
// The parsed reply, or invalid_response "invalid signaling authentication".
expected<nlohmann::json, AppError> map_invalid_authentication_json(expected<nlohmann::json, std::string> value);

// {"ticket": ..., "type": "authenticate"}, compact.
std::string authenticate_message_text(std::string_view ticket);

}  // namespace brenvoly
