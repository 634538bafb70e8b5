#pragma once
// The managed state of the connection phase: the latest phase the back end recorded, with a
// text for the user. The lock is held only to copy or replace the snapshot.

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace brenvoly {

enum class ConnectionPhase : std::uint8_t {
  offline,
  connecting,
  authenticating,
  online,
  looking_up_device,
  waiting_for_approval,
  negotiating,
  connected,
  reconnecting,
  disconnected,
  failed,
};

struct ConnectionSnapshot {
  ConnectionPhase phase = ConnectionPhase::offline;
  std::string message;
  bool relay_available = false;

  friend bool operator==(const ConnectionSnapshot&, const ConnectionSnapshot&) = default;
};

// The message of the snapshot read before anything was recorded, and of the phases the
// remote-access commands record while no relay serves this build.
inline constexpr std::string_view relay_unavailable_message = "Remote relay service is not available on staging.";

class ConnectionState {
 private:
  friend void set_connection_phase(ConnectionState& state, ConnectionPhase phase, std::string_view message);
  friend ConnectionSnapshot read_connection_snapshot(const ConnectionState& state);

  mutable std::shared_mutex mutex_;
  std::optional<ConnectionSnapshot> snapshot_;  // guarded by mutex_; never emptied once set
};

// Replaces the stored snapshot with {phase, message, relay unavailable}.
void set_connection_phase(ConnectionState& state, ConnectionPhase phase, std::string_view message);
// A copy of the stored snapshot, or the offline snapshot while nothing was recorded.
ConnectionSnapshot read_connection_snapshot(const ConnectionState& state);

// Compact JSON: phase, message, relayAvailable.
std::string connection_snapshot_to_json(const ConnectionSnapshot& snapshot);

}  // namespace brenvoly
