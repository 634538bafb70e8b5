#include "connection/connection_state.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

constexpr const char* default_json =
    R"({"phase":"offline","message":"Remote relay service is not available on staging.","relayAvailable":false})";

TEST(ConnectionState, ReadsTheOfflineDefaultUntilAPhaseIsRecorded) {
  ConnectionState state;
  EXPECT_EQ(connection_snapshot_to_json(read_connection_snapshot(state)), default_json);
  EXPECT_EQ(connection_snapshot_to_json(read_connection_snapshot(state)), default_json);
}

TEST(ConnectionState, EachWriteReplacesTheSnapshotAndReadsAreCopies) {
  ConnectionState state;
  set_connection_phase(state, ConnectionPhase::negotiating, "Approved — preparing secure connection");
  const ConnectionSnapshot negotiating = read_connection_snapshot(state);
  EXPECT_EQ(connection_snapshot_to_json(negotiating),
            R"({"phase":"negotiating","message":"Approved — preparing secure connection","relayAvailable":false})");

  set_connection_phase(state, ConnectionPhase::failed, relay_unavailable_message);
  EXPECT_EQ(negotiating.phase, ConnectionPhase::negotiating);
  EXPECT_EQ(read_connection_snapshot(state).phase, ConnectionPhase::failed);

  set_connection_phase(state, ConnectionPhase::offline, relay_unavailable_message);
  EXPECT_EQ(connection_snapshot_to_json(read_connection_snapshot(state)), default_json);
}

TEST(ConnectionState, WritesEveryPhaseByItsSnakeCaseName) {
  const std::pair<ConnectionPhase, const char*> cases[] = {
      {ConnectionPhase::connecting, "connecting"},
      {ConnectionPhase::authenticating, "authenticating"},
      {ConnectionPhase::online, "online"},
      {ConnectionPhase::looking_up_device, "looking_up_device"},
      {ConnectionPhase::waiting_for_approval, "waiting_for_approval"},
      {ConnectionPhase::connected, "connected"},
      {ConnectionPhase::reconnecting, "reconnecting"},
      {ConnectionPhase::disconnected, "disconnected"},
  };
  for (const auto& [phase, name] : cases) {
    EXPECT_EQ(connection_snapshot_to_json(ConnectionSnapshot{phase, "m", false}),
              std::string(R"({"phase":")") + name + R"(","message":"m","relayAvailable":false})");
  }
}

}  // namespace
}  // namespace brenvoly
