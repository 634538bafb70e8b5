#include "signaling/signaling_pump.h"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <exception>
#include <nlohmann/json.hpp>
#include <random>

#include "lib/utf8.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "signaling/signaling_message.h"

namespace brenvoly {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Shared by the pump's writing task and its reading task, both on the connection's strand.
struct PumpContext {
  explicit PumpContext(PumpHandover handover) : h(std::move(handover)) {}

  void record(std::string_view stage, Json details = Json::object()) const {
    record_runtime_diagnostic(native_diagnostic_source, stage, h.bound_session_id, std::move(details));
  }

  PumpHandover h;
  // Set once the pump leaves its loop: the reading side then neither queues nor records.
  bool stopping = false;
};

// A frame's payload from the service. Anything that is not a valid message of this session is
// dropped without a trace, except "error" messages, which are passed on whatever they name.
void handle_incoming(PumpContext& context, std::string_view payload) {
  if (!is_valid_utf8(payload)) return;
  auto message = parse_signaling_message(payload);
  if (!message || message->type == "heartbeat") return;
  const auto valid = validate_signaling_message(*message, context.h.bound_session_id);
  if (!valid && message->type != "error") return;
  if (context.stopping) return;
  if (valid && message->type == "permission_update") {
    // The service withdrew permissions: what is no longer granted stops working at once.
    context.h.link->narrow_permissions(string_elements(message->payload["granted_permissions"]));
  }
  const std::string type = message->type;
  // After a stop the inbound queue is emptied and may already serve the next session: the queue
  // checks for the stop itself, in the same step as the insertion.
  if (!context.h.inbound->push_from(*context.h.link, std::move(*message))) return;
  context.record("signaling_message_received", {{"message_type", type}});
}

Task<void> read_socket(std::shared_ptr<PumpContext> context) {
  for (;;) {
    WebSocketRead read = co_await context->h.connection->read(std::nullopt);
    if (read.outcome == WebSocketRead::Outcome::message) {
      handle_incoming(*context, read.payload);
      continue;
    }
    if (!context->stopping) {
      switch (read.outcome) {
        case WebSocketRead::Outcome::closed:
          context->record("websocket_closed",
                          {{"close_code", read.close_code ? Json(close_code_name(*read.close_code)) : Json(nullptr)},
                           {"close_reason", read.close_code ? Json(read.payload) : Json(nullptr)}});
          break;
        case WebSocketRead::Outcome::ended:
          context->record("websocket_stream_ended");
          break;
        case WebSocketRead::Outcome::failed:
        case WebSocketRead::Outcome::timed_out:
          context->record("websocket_read_failed");
          break;
        default:
          break;
      }
    }
    break;
  }
  context->h.link->mark_socket_ended();
}

void rethrow_failure(const std::exception_ptr& failure) {
  if (failure) std::rethrow_exception(failure);
}

enum Source : std::size_t { heartbeat_tick, outbound_message, stop_signal, socket_event, source_count };

}  // namespace

std::string heartbeat_message_text(std::string_view session_id) {
  return compact(Json{{"payload", Json::object()}, {"session_id", session_id}, {"type", "heartbeat"}});
}

std::string disconnect_message_text(std::string_view session_id) {
  return compact(Json{{"payload", {{"reason", "client_cleanup"}}}, {"session_id", session_id}, {"type", "disconnect"}});
}

std::string close_code_name(std::uint16_t code) {
  switch (code) {
    case 1000: return "Normal";
    case 1001: return "Away";
    case 1002: return "Protocol";
    case 1003: return "Unsupported";
    case 1005: return "Status";
    case 1006: return "Abnormal";
    case 1007: return "Invalid";
    case 1008: return "Policy";
    case 1009: return "Size";
    case 1010: return "Extension";
    case 1011: return "Error";
    case 1012: return "Restart";
    case 1013: return "Again";
    case 1015: return "Tls";
    default: break;
  }
  const std::string number = "(" + std::to_string(code) + ")";
  if (code >= 1016 && code <= 2999) return "Reserved" + number;
  if (code >= 3000 && code <= 3999) return "Iana" + number;
  if (code >= 4000 && code <= 4999) return "Library" + number;
  return "Bad" + number;
}

Task<void> run_signaling_pump(PumpHandover handover) {
  const auto context = std::make_shared<PumpContext>(std::move(handover));
  PumpHandover& h = context->h;
  h.connection->set_control_frame_handler([weak = std::weak_ptr<PumpContext>(context)](FrameKind, std::string payload) {
    if (const auto alive = weak.lock()) handle_incoming(*alive, payload);
  });
  boost::asio::co_spawn(h.connection->executor(), read_socket(context), rethrow_failure);

  std::minstd_rand rotation(std::random_device{}());
  auto next_heartbeat = Clock::now();  // the first tick is due at once
  for (bool running = true; running;) {
    const SignalingLink::Readiness ready = h.link->readiness();
    const std::array<bool, source_count> sources{Clock::now() >= next_heartbeat, ready.outbound, ready.stop,
                                                  ready.socket_ended};
    // The sources are looked at from a random one on, so that none has priority.
    const std::size_t first = rotation() % source_count;
    std::size_t chosen = source_count;
    for (std::size_t i = 0; i < source_count && chosen == source_count; ++i) {
      if (sources[(first + i) % source_count]) chosen = (first + i) % source_count;
    }
    switch (chosen) {
      case heartbeat_tick: {
        // Ticks missed while the pump was busy fire back to back.
        next_heartbeat += h.limits.heartbeat_period;
        std::string heartbeat = heartbeat_message_text(h.bound_session_id);
        const auto written = co_await h.connection->write_text(std::move(heartbeat), h.limits.write_timeout);
        running = written.has_value();
        break;
      }
      case outbound_message: {
        auto message = h.link->take_outbound();
        if (!message || !validate_signaling_message(*message, h.bound_session_id)) break;
        std::string text = serialize_signaling_message(*message);
        if (text.size() > h.limits.max_message_bytes) break;
        context->record("signaling_message_send", {{"message_type", message->type}});
        const auto written = co_await h.connection->write_text(std::move(text), h.limits.write_timeout);
        running = written.has_value();
        break;
      }
      case stop_signal: {
        context->stopping = true;
        std::string goodbye = disconnect_message_text(h.bound_session_id);
        const auto written = co_await h.connection->write_text(std::move(goodbye), h.limits.write_timeout);
        (void)written;  // the close goes ahead whatever became of the goodbye
        co_await h.connection->close(h.limits.close_timeout);
        running = false;
        break;
      }
      case socket_event:
        running = false;  // the reading side recorded why
        break;
      default:
        co_await h.link->wait_for_pump_event(next_heartbeat);
        break;
    }
  }

  context->stopping = true;
  if (!h.link->readiness().socket_ended) {
    h.connection->abort();
    co_await h.link->wait_for_socket_end();
  }
  context->record("signaling_task_ended");
  h.link->mark_pump_ended();
}

void spawn_signaling_pump(PumpHandover handover) {
  auto executor = handover.connection->executor();
  boost::asio::co_spawn(executor, run_signaling_pump(std::move(handover)), rethrow_failure);
}

}  // namespace brenvoly
