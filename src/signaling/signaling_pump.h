#pragma once
// The task that owns the signalling WebSocket once the start has authenticated it: heartbeats,
// the front end's queued messages out, the service's messages in, and on a stop the goodbye and
// the close frame. Detached; its only traces are what it writes and runtime diagnostics.

#include <cstdint>
#include <memory>
#include <string>

#include "lib/runtime.h"
#include "signaling/signaling_endpoint.h"
#include "signaling/signaling_link.h"
#include "signaling/websocket_client.h"

namespace brenvoly {

struct PumpHandover {
  std::shared_ptr<WebSocketConnection> connection;  // both halves
  std::string bound_session_id;
  std::shared_ptr<SignalingLink> link;  // outbound receiver, stop receiver, the binding it keeps current
  std::shared_ptr<InboundSignalQueue> inbound;
  SignalingLimits limits;
};

// The task body; runs on the connection's strand.
Task<void> run_signaling_pump(PumpHandover handover);

// Spawns the pump detached on the connection's strand.
void spawn_signaling_pump(PumpHandover handover);

// "Normal", "Away", ... for the known codes; Reserved(n), Iana(n), Library(n) or Bad(n) otherwise.
std::string close_code_name(std::uint16_t code);

// The pump's own messages: keys in ascending order.
std::string heartbeat_message_text(std::string_view session_id);
std::string disconnect_message_text(std::string_view session_id);

}  // namespace brenvoly
