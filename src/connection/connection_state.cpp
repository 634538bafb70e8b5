#include "connection/connection_state.h"

#include <array>
#include <mutex>

#include "json/write.h"

namespace brenvoly {

template <>
struct json::enum_descriptor<ConnectionPhase> {
  static constexpr std::string_view name = "ConnectionPhase";
  static constexpr std::array names{
      json::enum_name{ConnectionPhase::offline, "offline"},
      json::enum_name{ConnectionPhase::connecting, "connecting"},
      json::enum_name{ConnectionPhase::authenticating, "authenticating"},
      json::enum_name{ConnectionPhase::online, "online"},
      json::enum_name{ConnectionPhase::looking_up_device, "looking_up_device"},
      json::enum_name{ConnectionPhase::waiting_for_approval, "waiting_for_approval"},
      json::enum_name{ConnectionPhase::negotiating, "negotiating"},
      json::enum_name{ConnectionPhase::connected, "connected"},
      json::enum_name{ConnectionPhase::reconnecting, "reconnecting"},
      json::enum_name{ConnectionPhase::disconnected, "disconnected"},
      json::enum_name{ConnectionPhase::failed, "failed"},
  };
};

template <>
struct json::record_descriptor<ConnectionSnapshot> {
  static constexpr std::string_view name = "ConnectionSnapshot";
  static constexpr std::tuple fields{
      json::field("phase", &ConnectionSnapshot::phase),
      json::field("message", &ConnectionSnapshot::message),
      json::field("relayAvailable", &ConnectionSnapshot::relay_available),
  };
};

void set_connection_phase(ConnectionState& state, ConnectionPhase phase, std::string_view message) {
  ConnectionSnapshot snapshot{phase, std::string(message), false};
  std::unique_lock lock(state.mutex_);
  state.snapshot_ = std::move(snapshot);
}

ConnectionSnapshot read_connection_snapshot(const ConnectionState& state) {
  {
    std::shared_lock lock(state.mutex_);
    if (state.snapshot_) return *state.snapshot_;
  }
  return ConnectionSnapshot{ConnectionPhase::offline, std::string(relay_unavailable_message), false};
}

std::string connection_snapshot_to_json(const ConnectionSnapshot& snapshot) { return json::write_record(snapshot); }

}  // namespace brenvoly
