// The live session through the commands: capture and input follow the signalling session's
// host binding and permissions, and signing out tears the session down in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "commands/answer_recorder.h"
#include "desktop/desktop_state.h"
#include "platform/memory/recording_app.h"
#include "signaling/signaling_testing.h"
#include "support/awaited_command.h"
#include "support/patience.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;
using namespace std::chrono_literals;

const std::string monitor_id = "screen:0:0";
const json key_a_down = {{"kind", "key"}, {"code", "KeyA"}, {"down", true}};
const KeyChange key_a_up{.virtual_key = 65, .down = false};

std::string refusal(const std::string& message) {
  return json{{"kind", "invalid_connection_request"}, {"message", message}}.dump();
}

class LiveSession {
 public:
  LiveSession() { app.fake_screen().set_monitors({fake_monitor(1, "screen", {0, 0, 64, 48}, true)}); }

  FakeSignalingPump bind(const std::string& peer_role, std::vector<std::string> grants) {
    return bind_test_signaling_session(app.states().signaling, "s-1", peer_role, std::move(grants));
  }

  Answer call(std::string name, json arguments) {
    return awaited_answer(app, std::move(name), std::move(arguments));
  }

  Answer start_capture() { return call("desktop_capture_start", {{"sessionId", "s-1"}, {"monitorId", monitor_id}}); }
  Answer send_input(const json& event) { return call("desktop_control_input", {{"sessionId", "s-1"}, {"event", event}}); }
  bool capturing() { return capture_stats(app.states().desktop).running; }

  // A teardown writes to the runtime log.
  ScopedUserFolders folders;
  RecordingApp app;
};

TEST(LiveSessionCaptureTest, AHostSessionWithScreenViewCapturesFrames) {
  LiveSession session;
  const auto pump = session.bind("host", {"screen_view"});
  const Answer started = session.start_capture();
  ASSERT_EQ(started.outcome, Outcome::resolved) << started.json;
  EXPECT_EQ(json::parse(started.json)["running"], true);

  std::string frame = "null";
  ASSERT_TRUE(eventually([&] {
    frame = call_sync(session.app, "desktop_capture_frame", json::object()).json;
    return frame != "null";
  }));
  const json parsed = json::parse(frame);
  EXPECT_EQ(parsed["width"], 64);
  EXPECT_EQ(parsed["height"], 48);
  EXPECT_TRUE(parsed["dataUrl"].get<std::string>().starts_with("data:image/jpeg;base64,"));
}

TEST(LiveSessionCaptureTest, StartIsRefusedWithoutAHostBindingThatGrantsScreenView) {
  struct Case {
    std::string name;
    std::string peer_role;
    std::vector<std::string> grants;
    std::function<void(FakeSignalingPump&)> then;
    std::string message;
  };
  const std::vector<Case> cases{
      {"controller role", "controller", {"screen_view", "remote_input"}, {}, "host session binding rejected"},
      {"no screen_view", "host", {"remote_input"}, {}, "screen_view permission denied"},
      {"screen_view narrowed away", "host", {"screen_view"}, [](auto& pump) { pump.narrow_permissions({}); },
       "screen_view permission denied"},
      {"pump ended", "host", {"screen_view"}, [](auto& pump) { pump.end(); }, "host session binding rejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSession session;
    auto pump = session.bind(c.peer_role, c.grants);
    if (c.then) c.then(pump);
    const Answer answer = session.start_capture();
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, refusal(c.message));
    EXPECT_FALSE(session.capturing());
    EXPECT_EQ(session.app.fake_screen().capturers_opened(), 0u);
  }
}

TEST(LiveSessionInputTest, InputIsInjectedUntilRemoteInputIsWithdrawnOrThePumpEndsThenWhatItHeldGoesUpOnce) {
  struct Case {
    std::string name;
    std::function<void(FakeSignalingPump&)> withdraw;
    std::string message;
  };
  const std::vector<Case> cases{
      {"permission narrowed", [](auto& pump) { pump.narrow_permissions({"screen_view"}); },
       "remote_input permission denied"},
      {"pump ended", [](auto& pump) { pump.end(); }, "host session binding rejected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveSession session;
    auto pump = session.bind("host", {"screen_view", "remote_input"});
    const Answer injected = session.send_input(key_a_down);
    EXPECT_EQ(injected.outcome, Outcome::resolved) << injected.json;
    EXPECT_EQ(session.app.recording_input().records(), std::vector<InputRecord>{(KeyChange{65, true})});

    session.app.recording_input().clear();
    c.withdraw(pump);
    const json later_events[] = {json{{"kind", "key"}, {"code", "KeyB"}, {"down", true}},
                                 json{{"kind", "mouse_button"}, {"button", "left"}, {"down", true}}};
    for (const json& event : later_events) {
      const Answer refused = session.send_input(event);
      EXPECT_EQ(refused.outcome, Outcome::rejected);
      EXPECT_EQ(refused.json, refusal(c.message));
    }
    EXPECT_EQ(session.app.recording_input().records(), std::vector<InputRecord>{key_a_up})
        << "the first refusal released the key the session held, the second found nothing";
  }
}

TEST(LiveSessionInputTest, ReleaseAllAnswersAtOnceAndDropsWhatWasQueuedBeforeIt) {
  LiveSession session;
  const auto pump = session.bind("host", {"screen_view", "remote_input"});
  // Every press takes a while to inject, so that the presses queue up behind each other.
  session.app.recording_input().fail_when([](const InputRecord& record) {
    if (const auto* key = std::get_if<KeyChange>(&record); key != nullptr && key->down) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  });

  constexpr std::size_t queued = 300;
  std::vector<std::unique_ptr<AnswerRecorder>> presses;
  for (std::size_t i = 0; i < queued; ++i) {
    presses.push_back(std::make_unique<AnswerRecorder>());
    ASSERT_TRUE(dispatch_command(session.app, presses.back()->call("desktop_control_input",
                                                                   {{"sessionId", "s-1"}, {"event", key_a_down}})));
  }
  ASSERT_TRUE(eventually([&] { return !session.app.recording_input().records().empty(); }));

  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(call_sync(session.app, "desktop_control_release_all", json::object()).json, "null");
  const auto answered = std::chrono::steady_clock::now();
  // A time-out: the bound holds however many events wait, with room for a loaded machine.
  EXPECT_LT(answered - asked, std::chrono::milliseconds(100));

  for (const auto& press : presses) {
    const auto answer = press->wait_for_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outcome, Outcome::resolved) << "a dropped event is answered as done";
  }
  const auto records = session.app.recording_input().records();
  const auto release = std::ranges::find(records, InputRecord(key_a_up));
  ASSERT_NE(release, records.end());
  EXPECT_EQ(release + 1, records.end()) << "nothing queued before the release was injected after it";
  EXPECT_LT(records.size(), queued / 2);
}

TEST(LiveSessionInputTest, AnInjectionCheckedBeforeATeardownDoesNotRunAfterIt) {
  LiveSession session;
  const auto pump = session.bind("host", {"screen_view", "remote_input"});
  InputState& input = session.app.states().input;
  // The first press holds the input lock until the test lets it go.
  std::atomic<bool> first_injecting{false};
  std::atomic<bool> hold_first{true};
  session.app.recording_input().fail_when([&](const InputRecord& record) {
    if (record != InputRecord(KeyChange{65, true})) return false;
    first_injecting = true;
    while (hold_first) std::this_thread::sleep_for(1ms);
    return false;
  });
  AnswerRecorder first;
  ASSERT_TRUE(dispatch_command(session.app, first.call("desktop_control_input", {{"sessionId", "s-1"}, {"event", key_a_down}})));
  ASSERT_TRUE(eventually([&] { return first_injecting.load(); }));

  // The second passes its binding check and waits for the lock.
  AnswerRecorder second;
  const json key_b_down = {{"kind", "key"}, {"code", "KeyB"}, {"down", true}};
  ASSERT_TRUE(dispatch_command(session.app, second.call("desktop_control_input", {{"sessionId", "s-1"}, {"event", key_b_down}})));
  std::this_thread::sleep_for(50ms);

  const std::uint64_t generation = input.release_generation;
  AnswerRecorder logout;
  ASSERT_TRUE(dispatch_command(session.app, logout.call("auth_logout", json::object())));
  const bool released = eventually([&] { return input.release_generation != generation; });
  hold_first = false;
  ASSERT_TRUE(released);

  ASSERT_TRUE(logout.wait_for_answer());
  const auto answer = second.wait_for_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::resolved) << answer->json;
  EXPECT_TRUE(pump.stop_requested());
  EXPECT_EQ(session.app.recording_input().records(), (std::vector<InputRecord>{KeyChange{65, true}, key_a_up}))
      << "the second press was dropped, not injected after the release";
  std::lock_guard lock(input.mutex);
  EXPECT_TRUE(input.pressed_keys.empty());
}

TEST(LiveSessionInputTest, ANewSignalingStartEndsTheOldBindingBeforeItReleasesTheOldInput) {
  LiveSession session;
  const auto pump = session.bind("host", {"screen_view", "remote_input"});
  ASSERT_EQ(session.send_input(key_a_down).outcome, Outcome::resolved);
  SignalingState& signaling = session.app.states().signaling;
  const HostBinding old_binding{.generation = signaling.binding_generation.load()};

  // While the start releases the old key, an event of the old session comes in.
  std::atomic<bool> bound_at_release{true};
  AnswerRecorder old_event;
  const json key_b_down = {{"kind", "key"}, {"code", "KeyB"}, {"down", true}};
  session.app.recording_input().fail_when([&](const InputRecord& record) {
    if (record == InputRecord(key_a_up)) {
      bound_at_release = host_binding_current(signaling, old_binding);
      // Dispatched from outside the run-time, so that it runs on another of its threads.
      std::thread([&] {
        EXPECT_TRUE(dispatch_command(
            session.app, old_event.call("desktop_control_input", {{"sessionId", "s-1"}, {"event", key_b_down}})));
      }).join();
      // Time for its binding check, before the start goes on to stop the old session.
      std::this_thread::sleep_for(50ms);
    }
    return false;
  });
  session.app.recording_input().clear();

  // Not signed in: the start fails once it has replaced the old session.
  EXPECT_EQ(session.call("remote_signaling_start", {{"sessionId", "s-2"}}).outcome, Outcome::rejected);
  EXPECT_FALSE(bound_at_release);
  const auto answer = old_event.wait_for_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->outcome, Outcome::rejected) << answer->json;
  EXPECT_EQ(session.app.recording_input().records(), std::vector<InputRecord>{key_a_up})
      << "nothing of the old session pressed again after its release";
}

TEST(LiveSessionTeardownTest, SigningOutReleasesInputThenStopsCaptureThenSignalling) {
  LiveSession session;
  FakeSignalingPump pump = session.bind("host", {"screen_view", "remote_input"});
  ASSERT_EQ(session.send_input(key_a_down).outcome, Outcome::resolved);
  ASSERT_EQ(session.start_capture().outcome, Outcome::resolved);

  // A capture held mid-read keeps the stop (which joins the capture thread) waiting, so each
  // step can be seen before the next.
  FakeScreenSource& screen = session.app.fake_screen();
  screen.hold_captures(true);
  const std::size_t begun = screen.captures_begun();
  ASSERT_TRUE(eventually([&] { return screen.captures_begun() > begun; }));

  bool capturing_at_release = false;
  bool signalling_stopped_at_release = true;
  session.app.recording_input().fail_when([&](const InputRecord& record) {
    if (record == InputRecord(key_a_up)) {
      capturing_at_release = session.capturing();
      signalling_stopped_at_release = pump.stop_requested();
    }
    return false;
  });
  session.app.recording_input().clear();

  AnswerRecorder logout;
  ASSERT_TRUE(dispatch_command(session.app, logout.call("auth_logout", json::object())));
  ASSERT_TRUE(eventually([&] { return !session.app.recording_input().records().empty(); }));
  EXPECT_TRUE(capturing_at_release);
  EXPECT_FALSE(signalling_stopped_at_release);
  EXPECT_EQ(session.app.recording_input().records(), std::vector<InputRecord>{key_a_up});

  // The capture stops at once but its join waits on the held capture: signalling is still up.
  ASSERT_TRUE(eventually([&] { return !session.capturing(); }));
  EXPECT_FALSE(pump.stop_requested());

  screen.hold_captures(false);
  ASSERT_TRUE(logout.wait_for_answer());
  EXPECT_FALSE(session.capturing());
  EXPECT_TRUE(pump.stop_requested());
  std::lock_guard lock(session.app.states().input.mutex);
  EXPECT_TRUE(session.app.states().input.pressed_keys.empty());
}

}  // namespace
}  // namespace brenvoly
