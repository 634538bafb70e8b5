// The state's checks and stop, through the test seam that stores a session without a socket.
#include "signaling/signaling_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "signaling/signaling_testing.h"
#include "signaling_fixture.h"

namespace brenvoly::signaling_test {
namespace {

class SignalingStateTest : public ::testing::Test {
 protected:
  ScopedUserFolders folders;
  RecordingApp app;
  SignalingState& state = app.states().signaling;
};

struct BindingCase {
  std::string name;
  bool stored;
  std::string role;
  std::string asked_session;
  std::string purpose;
  std::optional<AppError> failure;
  friend void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.name; }
};

class HostBinding : public SignalingStateTest, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(HostBinding, ChecksSessionRoleAndPermission) {
  const BindingCase& c = GetParam();
  if (c.stored) bind_test_signaling_session(state, "s-1", c.role, {"screen_view", "remote_input"});
  const auto result = run_task(app, require_host_binding(state, c.asked_session, c.purpose));
  if (!c.failure) {
    EXPECT_TRUE(result.has_value());
    return;
  }
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), *c.failure);
}

const AppError rejected = AppError::invalid_connection_request("host session binding rejected");

INSTANTIATE_TEST_SUITE_P(
    Cases, HostBinding,
    ::testing::Values(
        BindingCase{"HostScreenView", true, "host", "s-1", "screen_view", std::nullopt},
        BindingCase{"HostRemoteInput", true, "host", "s-1", "remote_input", std::nullopt},
        BindingCase{"NoSession", false, "host", "s-1", "screen_view", AppError::authentication_required()},
        BindingCase{"Controller", true, "controller", "s-1", "screen_view", rejected},
        BindingCase{"RoleInOtherCase", true, "Host", "s-1", "screen_view", rejected},
        BindingCase{"OtherSession", true, "host", "s-2", "screen_view", rejected},
        BindingCase{"PermissionInOtherCase", true, "host", "s-1", "Screen_View",
                    AppError::invalid_connection_request("Screen_View permission denied")},
        BindingCase{"NotGranted", true, "host", "s-1", "file_transfer",
                    AppError::invalid_connection_request("file_transfer permission denied")}),
    [](const auto& info) { return info.param.name; });

TEST_F(SignalingStateTest, EndedPumpOrWithdrawnPermissionFailsTheBinding) {
  FakeSignalingPump pump = bind_test_signaling_session(state, "s-1", "host", {"screen_view", "remote_input"});
  pump.narrow_permissions({"screen_view"});
  EXPECT_EQ(run_task(app, require_host_binding(state, "s-1", "remote_input")).error(),
            AppError::invalid_connection_request("remote_input permission denied"));
  EXPECT_TRUE(run_task(app, require_host_binding(state, "s-1", "screen_view")).has_value());
  pump.end();
  EXPECT_EQ(run_task(app, require_host_binding(state, "s-1", "screen_view")).error(), rejected);
}

TEST_F(SignalingStateTest, StopWithoutSessionRecordsNothingButEmptiesTheQueue) {
  state.inbound->push({"error", "s-1", nullptr});
  run_task(app, stop_signaling(state));
  EXPECT_EQ(state.inbound->size(), 0u);
  EXPECT_TRUE(read_runtime_diagnostic_records().empty());
}

TEST_F(SignalingStateTest, StopTakesTheSessionOutAndSignalsThePump) {
  FakeSignalingPump pump = bind_test_signaling_session(state, "s-7", "controller", {"screen_view"});
  state.inbound->push({"error", "s-7", nullptr});
  EXPECT_FALSE(pump.stop_requested());
  run_task(app, stop_signaling(state));
  EXPECT_TRUE(pump.stop_requested());
  EXPECT_FALSE(state.active.has_value());
  EXPECT_EQ(state.inbound->size(), 0u);
  const auto records = read_runtime_diagnostic_records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["stage"], "signaling_stop");
  EXPECT_EQ(records[0]["session_id"], "s-7");
  EXPECT_EQ(records[0]["details"], json::object());
}

TEST_F(SignalingStateTest, RelayCommandsWorkAgainstTheSeam) {
  FakeSignalingPump pump = bind_test_signaling_session(state, "s-1", "host", {"screen_view"});
  EXPECT_EQ(call(app, "remote_signaling_send", {{"message", {{"type", "heartbeat"}, {"session_id", "s-1"}, {"payload", json::object()}}}}).json,
            "null");
  const auto sent = pump.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].type, "heartbeat");
  EXPECT_EQ(json::parse(call(app, "remote_signaling_snapshot").json)["peer_role"], "host");
  pump.end();
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", {{"message", {"heartbeat", "s-1", json::object()}}}).json),
            error_of(AppErrorKind::remote_api, "signaling send failed"));
}

TEST_F(SignalingStateTest, AFullQueueMakesTheSendWaitOnlySoLong) {
  SignalingLimits limits;
  limits.send_room_wait = 400ms;
  override_signaling_limits(limits);
  FakeSignalingPump pump = bind_test_signaling_session(state, "s-1", "host", {"screen_view"});
  const json heartbeat{{"message", {"heartbeat", "s-1", json::object()}}};
  for (int i = 0; i < 64; ++i) ASSERT_EQ(call(app, "remote_signaling_send", heartbeat).json, "null");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(json::parse(call(app, "remote_signaling_send", heartbeat).json),
            error_of(AppErrorKind::remote_api, "signaling send timed out"));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 390ms);
  // Room made while a send waits lets it through. It waits long enough now for the room to come
  // however busy the machine; a send that starts only after the room was made finds it at once.
  limits.send_room_wait = patience;
  override_signaling_limits(limits);
  PendingCall waiting(app, "remote_signaling_send", heartbeat);
  std::this_thread::sleep_for(50ms);
  const std::size_t taken = pump.take_sent().size();
  EXPECT_EQ(waiting.answer().json, "null");
  EXPECT_EQ(taken + pump.take_sent().size(), 65u);
  override_signaling_limits(std::nullopt);
}

TEST_F(SignalingStateTest, SnapshotAndReceiveWithoutSessionAnswerNull) {
  EXPECT_EQ(call(app, "remote_signaling_snapshot").json, "null");
  EXPECT_EQ(call(app, "remote_signaling_receive").json, "null");
  EXPECT_EQ(call(app, "remote_signaling_stop").json, "null");
}

TEST(InboundSignalQueue, DropsTheOldestBeyond128) {
  InboundSignalQueue queue;
  for (int i = 0; i < 130; ++i) queue.push({"error", std::to_string(i), nullptr});
  EXPECT_EQ(queue.size(), 128u);
  EXPECT_EQ(queue.pop()->session_id, "2");
}

// A pump's message goes in only while its session runs: the check is made with the insertion,
// so a stop and the clear after it leave nothing of the old session for the next one.
TEST(InboundSignalQueue, TakesAMessageOnlyFromASessionNotStopped) {
  struct Case {
    std::string name;
    std::function<void(std::optional<StopSender>&)> then;
    bool queued;
  };
  const std::vector<Case> cases{
      {"running", [](auto&) {}, true},
      {"stopped", [](auto& stop) { stop->fire(); }, false},
      {"dropped", [](auto& stop) { stop.reset(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InboundSignalQueue queue;
    const auto link = std::make_shared<SignalingLink>(std::vector<std::string>{});
    std::optional<StopSender> stop(std::in_place, link);
    c.then(stop);
    EXPECT_EQ(queue.push_from(*link, {"session_offer", "s-1", nullptr}), c.queued);
    EXPECT_EQ(queue.size(), c.queued ? 1u : 0u);
  }
}

}  // namespace
}  // namespace brenvoly::signaling_test
