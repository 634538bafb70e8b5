// The input state and its chain, down to a recording sink.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "control/input_state.h"
#include "control/pointer_placement.h"
#include "control/recording_input_sink.h"
#include "signaling/live_session_teardown.h"
#include "signaling/signaling_testing.h"
#include "support/patience.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;
using Keys = std::unordered_set<std::uint16_t>;
using Buttons = std::unordered_set<std::string>;

AppError rejected(std::string text) { return AppError::invalid_connection_request(std::move(text)); }

KeyChange key(std::uint16_t virtual_key, bool down) { return {.virtual_key = virtual_key, .down = down}; }
ButtonChange button(PointerButton which, bool down) { return {.button = which, .down = down}; }

class InputChainTest : public ::testing::Test {
 protected:
  InputChainTest() { state.attach(sink); }

  // Comes now, in the session `session_id`.
  InputArrival arrival(std::string_view session_id = "s-1") {
    return {.session_id = session_id, .release_generation = state.release_generation.load()};
  }
  expected<void, AppError> apply(const ControlEvent& event, std::string_view session_id = "s-1") {
    return apply_control_event(state, event, arrival(session_id));
  }
  void apply_all(const std::vector<ControlEvent>& events) {
    for (const auto& event : events) ASSERT_TRUE(apply(event));
  }

  Keys keys() {
    std::lock_guard lock(state.mutex);
    Keys held;
    for (const auto& [key, pressed_at] : state.pressed_keys) held.insert(key);
    return held;
  }
  Buttons buttons() {
    std::lock_guard lock(state.mutex);
    return state.pressed_buttons;
  }

  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
  RecordingInputSink sink;
  InputState state{[this] { return now; }};
};

// ---- keys, buttons and the wheel ----

struct SequenceCase {
  std::string name;
  std::vector<ControlEvent> events;
  std::vector<InputRecord> records;
  Keys keys;
  Buttons buttons;
};

TEST_F(InputChainTest, EventsBecomeRecordsAndTrackWhatIsHeld) {
  const std::vector<SequenceCase> cases{
      {"key press", {Key{"KeyA", true}}, {key(65, true)}, {65}, {}},
      {"key press and release", {Key{"Keya", true}, Key{"KeyA", false}}, {key(65, true), key(65, false)}, {}, {}},
      {"left and right modifiers share one entry, and a held modifier is not pressed again",
       {Key{"ShiftLeft", true}, Key{"ShiftRight", true}, Key{"ShiftLeft", false}},
       {key(16, true), key(16, false)},
       {},
       {}},
      {"a held key pressed again types again", {Key{"KeyA", true}, Key{"KeyA", true}}, {key(65, true), key(65, true)},
       {65}, {}},
      {"release of a key not held is still injected", {Key{"F5", false}}, {key(116, false)}, {}, {}},
      {"buttons",
       {MouseButton{"left", true}, MouseButton{"middle", true}, MouseButton{"right", false}, MouseButton{"left", false}},
       {button(PointerButton::left, true), button(PointerButton::middle, true), button(PointerButton::right, false),
        button(PointerButton::left, false)},
       {},
       {"middle"}},
      {"wheel: vertical first, then horizontal",
       {Wheel{.delta_x = -120, .delta_y = 120}},
       {WheelTurn{WheelAxis::vertical, 120}, WheelTurn{WheelAxis::horizontal, -120}},
       {},
       {}},
      {"wheel: one axis only", {Wheel{.delta_x = 240, .delta_y = 0}}, {WheelTurn{WheelAxis::horizontal, 240}}, {}, {}},
      {"wheel without amounts injects nothing", {Wheel{}}, {}, {}, {}},
      {"wheel amounts are bounded to three notches per axis",
       {Wheel{.delta_x = std::numeric_limits<std::int32_t>::max(), .delta_y = std::numeric_limits<std::int32_t>::min()},
        Wheel{.delta_x = -361, .delta_y = 359}},
       {WheelTurn{WheelAxis::vertical, -360}, WheelTurn{WheelAxis::horizontal, 360}, WheelTurn{WheelAxis::vertical, 359},
        WheelTurn{WheelAxis::horizontal, -360}},
       {},
       {}},
      {"release all with nothing held injects nothing", {ReleaseAll{}}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    release_all_input(state);
    sink.clear();
    apply_all(c.events);
    EXPECT_EQ(sink.records(), c.records);
    EXPECT_EQ(keys(), c.keys);
    EXPECT_EQ(buttons(), c.buttons);
  }
}

TEST_F(InputChainTest, UnknownKeysAndButtonsAreRefusedAndNothingIsInjected) {
  const std::vector<std::pair<ControlEvent, AppError>> cases{
      {Key{"Delete", true}, rejected("unsupported key")},
      {Key{"Key[", true}, rejected("unsupported key")},
      {Key{"Digitx", true}, rejected("unsupported key")},
      {Key{"F13", true}, rejected("unsupported key")},
      {MouseButton{"Left", true}, rejected("unsupported mouse button")},
      {MouseButton{"back", true}, rejected("unsupported mouse button")},
  };
  for (const auto& [event, error] : cases) {
    const auto result = apply(event);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), error);
  }
  EXPECT_TRUE(sink.records().empty());
}

TEST_F(InputChainTest, AFailedInjectionLeavesWhatIsHeldAsItWas) {
  apply_all({Key{"KeyA", true}, MouseButton{"left", true}});
  sink.fail_when([](const InputRecord&) { return true; });

  for (const ControlEvent& event : std::vector<ControlEvent>{Key{"KeyB", true}, Key{"KeyA", false},
                                                             MouseButton{"left", false}, MouseButton{"right", true}}) {
    const auto result = apply(event);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), rejected("input injection failed"));
  }
  EXPECT_EQ(keys(), Keys{65});
  EXPECT_EQ(buttons(), Buttons{"left"});
}

TEST_F(InputChainTest, AFailedVerticalTurnStopsTheWheelEvent) {
  sink.fail_when([](const InputRecord& record) { return std::holds_alternative<WheelTurn>(record); });
  const auto result = apply(Wheel{.delta_x = 120, .delta_y = -120});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), rejected("input injection failed"));
  EXPECT_EQ(sink.records(), std::vector<InputRecord>{(WheelTurn{WheelAxis::vertical, -120})});
}

// ---- releasing everything ----

TEST_F(InputChainTest, ReleaseAllLetsGoOfKeysBeforeButtons) {
  apply_all({Key{"KeyA", true}, Key{"ControlLeft", true}, MouseButton{"left", true}, MouseButton{"middle", true}});
  sink.clear();

  ASSERT_TRUE(apply(ReleaseAll{}));

  const auto records = sink.records();
  ASSERT_EQ(records.size(), 4u);
  const std::vector<InputRecord> released_keys(records.begin(), records.begin() + 2);
  const std::vector<InputRecord> released_buttons(records.begin() + 2, records.end());
  EXPECT_THAT(released_keys, ::testing::UnorderedElementsAre(InputRecord(key(65, false)), InputRecord(key(17, false))));
  EXPECT_THAT(released_buttons, ::testing::UnorderedElementsAre(InputRecord(button(PointerButton::left, false)),
                                                                InputRecord(button(PointerButton::middle, false))));
  EXPECT_TRUE(keys().empty());
  EXPECT_TRUE(buttons().empty());
}

TEST_F(InputChainTest, ReleaseIgnoresFailuresAndStillForgetsEverything) {
  apply_all({Key{"KeyA", true}, Key{"KeyB", true}, MouseButton{"right", true}});
  sink.clear();
  sink.fail_when([](const InputRecord&) { return true; });

  release_all_input(state);

  EXPECT_EQ(sink.records().size(), 3u) << "every release is tried";
  EXPECT_TRUE(keys().empty());
  EXPECT_TRUE(buttons().empty());
}

TEST_F(InputChainTest, DestroyingTheStateReleasesWhatIsHeld) {
  {
    InputState doomed;
    doomed.attach(sink);
    ASSERT_TRUE(apply_control_event(doomed, Key{"Enter", true}, {.session_id = "s-1"}));
    ASSERT_TRUE(apply_control_event(doomed, MouseButton{"right", true}, {.session_id = "s-1"}));
  }
  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{key(13, true), button(PointerButton::right, true),
                                                      key(13, false), button(PointerButton::right, false)}));
}

// ---- what a release drops ----

TEST_F(InputChainTest, AnEventThatCameBeforeAReleaseIsDroppedWithSuccess) {
  ASSERT_TRUE(apply(Key{"KeyA", true}));
  const InputArrival before = arrival();
  release_all_input(state);
  sink.clear();

  for (const ControlEvent& event : std::vector<ControlEvent>{Key{"KeyB", true}, MouseButton{"left", true},
                                                             Wheel{.delta_x = 0, .delta_y = 120},
                                                             PointerMove{0.5, 0.5, "screen:0:0"}}) {
    EXPECT_TRUE(apply_control_event(state, event, before));
  }
  EXPECT_TRUE(sink.records().empty()) << "nothing is injected after the release";

  ASSERT_TRUE(apply(Key{"KeyB", true})) << "an event that came after it goes through";
  EXPECT_EQ(sink.records(), std::vector<InputRecord>{key(66, true)});
}

TEST_F(InputChainTest, AHeldMoveIsDroppedByEveryRelease) {
  struct Case {
    std::string name;
    std::function<void()> let_go;
  };
  const std::vector<Case> cases{
      {"release all", [&] { release_all_input(state); }},
      {"release_all event", [&] { ASSERT_TRUE(apply(ReleaseAll{})); }},
      {"the session may no longer inject", [&] { release_input_held_for(state, "s-1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now += 1s;
    ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
    now += 1ms;
    ASSERT_TRUE(apply(PointerMove{1.0, 1.0, "screen:0:0"}));  // held back
    sink.clear();

    c.let_go();
    now += 1s;
    run_input_timers(state);
    ASSERT_TRUE(apply(Key{"KeyA", true}));

    EXPECT_EQ(sink.records(), std::vector<InputRecord>{key(65, true)}) << "the held move never went out";
    release_all_input(state);
  }
}

// ---- which session holds what ----

TEST_F(InputChainTest, WhatASessionLeftIsReleasedOnceWhenItMayNoLongerInject) {
  ASSERT_TRUE(apply(Key{"KeyA", true}, "s-1"));
  ASSERT_TRUE(apply(MouseButton{"left", true}, "s-1"));
  sink.clear();

  release_input_held_for(state, "s-2");
  EXPECT_TRUE(sink.records().empty()) << "another session's refusal leaves it held";

  release_input_held_for(state, "s-1");
  release_input_held_for(state, "s-1");
  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{key(65, false), button(PointerButton::left, false)}));
  EXPECT_TRUE(keys().empty());
  EXPECT_TRUE(buttons().empty());
}

TEST_F(InputChainTest, ASessionThatReplacedAnotherFirstReleasesWhatTheOtherLeft) {
  ASSERT_TRUE(apply(Key{"ControlLeft", true}, "first"));
  ASSERT_TRUE(apply(MouseButton{"right", true}, "first"));
  sink.clear();

  ASSERT_TRUE(apply(Key{"KeyB", true}, "second"));

  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{key(17, false), button(PointerButton::right, false),
                                                      key(66, true)}));
  release_input_held_for(state, "first");
  EXPECT_EQ(keys(), Keys{66}) << "what the second session holds is its own";
}

TEST_F(InputChainTest, WithdrawingRemoteInputLetsGoOfTheSessionsInputAndDropsItsHeldMove) {
  SignalingState signaling;
  release_input_when_remote_input_withdrawn(signaling, state);
  FakeSignalingPump pump =
      bind_test_signaling_session(signaling, "s-1", "host", {"screen_view", "remote_input", "file_transfer"});
  ASSERT_TRUE(apply(Key{"KeyA", true}));
  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
  now += 1ms;
  ASSERT_TRUE(apply(PointerMove{1.0, 1.0, "screen:0:0"}));  // held back
  sink.clear();

  pump.narrow_permissions({"screen_view", "remote_input"});
  EXPECT_TRUE(sink.records().empty()) << "another permission's withdrawal leaves input alone";
  pump.narrow_permissions({"screen_view"});
  EXPECT_EQ(sink.records(), std::vector<InputRecord>{key(65, false)});
  now += pointer_move_interval;
  run_input_timers(state);
  EXPECT_EQ(sink.records(), std::vector<InputRecord>{key(65, false)}) << "the held move never went out";
}

TEST_F(InputChainTest, APressOnItsWayWhenItsSessionLosesInputIsDropped) {
  struct Case {
    std::string name;
    std::function<void(FakeSignalingPump&)> take_input_away;
    std::vector<InputRecord> records;
    Buttons buttons;
  };
  const std::vector<Case> cases{
      {"remote input withdrawn", [](FakeSignalingPump& pump) { pump.narrow_permissions({"screen_view"}); }, {}, {}},
      {"an event of the session refused", [&](FakeSignalingPump&) { release_input_held_for(state, "s-1"); }, {}, {}},
      {"an event of another session refused", [&](FakeSignalingPump&) { release_input_held_for(state, "s-2"); },
       {button(PointerButton::left, true)}, {"left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    release_all_input(state);
    sink.clear();
    SignalingState signaling;
    release_input_when_remote_input_withdrawn(signaling, state);
    FakeSignalingPump pump = bind_test_signaling_session(signaling, "s-1", "host", {"screen_view", "remote_input"});
    // Came while the session held remote input, so its binding check passed; nothing is held.
    const InputArrival on_its_way = arrival("s-1");

    c.take_input_away(pump);
    ASSERT_TRUE(apply_control_event(state, MouseButton{"left", true}, on_its_way));

    EXPECT_EQ(sink.records(), c.records);
    EXPECT_EQ(buttons(), c.buttons) << "a button has no quiet-time release";
  }
}

// ---- keys whose controller went quiet ----

TEST_F(InputChainTest, AKeyIsReleasedOnceItsControllerWasQuietForTwoSeconds) {
  struct Step {
    std::chrono::milliseconds at;
    ControlEvent event;
  };
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::chrono::milliseconds checked_at;
    std::vector<InputRecord> records;
    Keys keys;
    Buttons buttons;
  };
  const std::vector<Case> cases{
      {"held just under the limit", {{0ms, Key{"KeyA", true}}}, 1999ms, {key(65, true)}, {65}, {}},
      {"released at the limit", {{0ms, Key{"KeyA", true}}}, 2000ms, {key(65, true), key(65, false)}, {}, {}},
      {"a modifier pressed again is kept without a second press",
       {{0ms, Key{"ShiftLeft", true}}, {1500ms, Key{"ShiftRight", true}}},
       3499ms,
       {key(16, true)},
       {16},
       {}},
      {"a refreshed modifier goes two seconds after its last press",
       {{0ms, Key{"AltLeft", true}}, {1500ms, Key{"AltLeft", true}}},
       3500ms,
       {key(18, true), key(18, false)},
       {},
       {}},
      {"each key by its own last press",
       {{0ms, Key{"KeyA", true}}, {1000ms, Key{"KeyB", true}}},
       2500ms,
       {key(65, true), key(66, true), key(65, false)},
       {66},
       {}},
      {"a button is not a key", {{0ms, MouseButton{"left", true}}}, 5000ms, {button(PointerButton::left, true)}, {},
       {"left"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    release_all_input(state);
    sink.clear();
    const auto start = now;
    for (const Step& step : c.steps) {
      now = start + step.at;
      ASSERT_TRUE(apply(step.event));
    }
    now = start + c.checked_at;
    run_input_timers(state);
    EXPECT_EQ(sink.records(), c.records);
    EXPECT_EQ(keys(), c.keys);
    EXPECT_EQ(buttons(), c.buttons);
  }
}

TEST(InputTimers, AQuietKeyIsReleasedOnItsOwn) {
  RecordingInputSink sink;
  InputState state;
  state.attach(sink);
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(apply_control_event(state, Key{"KeyA", true}, {.session_id = "s-1"}));

  // A time-out: the limit is what is tested, with room for a loaded machine after it.
  const auto deadline = pressed + quiet_key_limit + 5s;
  while (sink.records().size() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  const auto released = std::chrono::steady_clock::now();
  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{key(65, true), key(65, false)}));
  EXPECT_GE(released - pressed, quiet_key_limit);
}

// ---- pointer placement ----

struct PlacementCase {
  std::string name;
  PointerMove move;
  MonitorInfo monitor;
  VirtualScreen screen;
  PointerMotion motion;
};

TEST(PointerPlacement, MapsTheMonitorFractionOntoTheVirtualScreen) {
  const MonitorInfo full_hd{.id = "a", .name = "a", .x = 0, .y = 0, .width = 1920, .height = 1080};
  const MonitorInfo left_of_it{.id = "b", .name = "b", .x = -1280, .y = 0, .width = 1280, .height = 1200};
  const VirtualScreen alone{0, 0, 1920, 1080};
  const VirtualScreen both{-1280, 0, 3200, 1080};
  const std::vector<PlacementCase> cases{
      {"centre rounds half away from zero", {0.5, 0.5, "a"}, full_hd, alone, {32768, 32768}},
      {"first pixel", {0.0, 0.0, "a"}, full_hd, alone, {0, 0}},
      {"last pixel", {1.0, 1.0, "a"}, full_hd, alone, {65535, 65535}},
      {"left monitor, first column", {0.0, 0.0, "b"}, left_of_it, both, {0, 0}},
      {"left monitor, last column", {1.0, 0.0, "b"}, left_of_it, both, {26202, 0}},
      {"right monitor, first column", {0.0, 0.0, "a"}, full_hd, both, {26222, 0}},
      {"taller than the screen is clamped", {0.0, 1.0, "b"}, left_of_it, both, {0, 65535}},
      {"a monitor without width stays on its left edge",
       {0.75, 0.0, "z"},
       {.id = "z", .name = "z", .x = 960, .y = 0, .width = 0, .height = 1080},
       alone,
       {32785, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto motion = place_pointer(c.move, c.monitor, c.screen);
    ASSERT_TRUE(motion) << motion.error().message();
    EXPECT_EQ(*motion, c.motion);
  }
}

TEST(PointerPlacement, RefusesBadCoordinatesBeforeBadGeometry) {
  const MonitorInfo monitor{.id = "a", .name = "a", .x = 0, .y = 0, .width = 1920, .height = 1080};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {nan, 0.5}, {infinity, 0.5}, {0.5, -infinity}, {-0.1, 0.5}, {1.0000001, 0.5}, {0.5, 2.0}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const auto motion = place_pointer({x, y, "a"}, monitor, VirtualScreen{0, 0, 1, 1});
    ASSERT_FALSE(motion);
    EXPECT_EQ(motion.error(), rejected("invalid pointer coordinates"));
  }
  for (const VirtualScreen screen : {VirtualScreen{0, 0, 1, 1080}, VirtualScreen{0, 0, 1920, 1}, VirtualScreen{}}) {
    const auto motion = place_pointer({0.5, 0.5, "a"}, monitor, screen);
    ASSERT_FALSE(motion);
    EXPECT_EQ(motion.error(), rejected("invalid virtual desktop geometry"));
  }
}

// ---- pointer moves through the state ----

TEST_F(InputChainTest, PointerMoveFindsItsMonitorFirst) {
  sink.set_monitors({{.id = "left:-1280:0", .name = "left", .x = -1280, .y = 0, .width = 1280, .height = 1024},
                     {.id = "main:0:0", .name = "main", .x = 0, .y = 0, .width = 1920, .height = 1080}});
  sink.set_virtual_screen({-1280, 0, 3200, 1080});

  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "main:0:0"}));
  EXPECT_EQ(sink.records(), std::vector<InputRecord>{(PointerMotion{26222, 0})});

  now += 1s;
  // An unknown monitor wins over bad coordinates.
  const auto unknown = apply(PointerMove{5.0, 0.0, "MAIN:0:0"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), rejected("selected monitor unavailable"));

  sink.fail_monitors(AppError::remote_api("monitor_enumeration_failed"));
  const auto unlisted = apply(PointerMove{0.5, 0.5, "main:0:0"});
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), AppError::remote_api("monitor_enumeration_failed"));
  EXPECT_EQ(sink.records().size(), 1u);
}

TEST_F(InputChainTest, MovesArePacedToOnePerEightMilliseconds) {
  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"})) << "the first move is never held back";
  now += 7900us;
  ASSERT_TRUE(apply(PointerMove{0.5, 0.5, "screen:0:0"})) << "a move that comes too soon still answers success";
  EXPECT_EQ(sink.records().size(), 1u);

  now += 100us;  // exactly 8 ms after the injected move
  ASSERT_TRUE(apply(PointerMove{1.0, 1.0, "screen:0:0"}));
  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{PointerMotion{0, 0}, PointerMotion{65535, 65535}}));
  std::lock_guard lock(state.mutex);
  EXPECT_FALSE(state.held_pointer_move) << "a newer injected move replaces the held one";
}

TEST_F(InputChainTest, AFailedMoveDoesNotRestartTheInterval) {
  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
  now += 8ms;
  ASSERT_FALSE(apply(PointerMove{0.0, 0.0, "elsewhere"}));
  sink.fail_when([](const InputRecord&) { return true; });
  ASSERT_FALSE(apply(PointerMove{0.2, 0.2, "screen:0:0"}));
  sink.fail_when(nullptr);
  ASSERT_TRUE(apply(PointerMove{0.5, 0.5, "screen:0:0"}));
  EXPECT_EQ(sink.records().back(), InputRecord(PointerMotion{32768, 32768}));
}

TEST_F(InputChainTest, AHeldMoveIsInjectedBeforeTheNextButtonWheelOrKey) {
  const std::vector<ControlEvent> next_events{MouseButton{"left", true}, Wheel{.delta_x = 0, .delta_y = 120},
                                              Key{"Space", true}};
  for (const auto& next : next_events) {
    now += 1s;
    sink.clear();
    ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
    now += 1ms;
    ASSERT_TRUE(apply(PointerMove{0.25, 0.5, "screen:0:0"}));
    ASSERT_TRUE(apply(PointerMove{1.0, 1.0, "screen:0:0"}));  // only the newest is kept
    now += 1ms;
    ASSERT_TRUE(apply(next));

    const auto records = sink.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], InputRecord(PointerMotion{0, 0}));
    EXPECT_EQ(records[1], InputRecord(PointerMotion{65535, 65535})) << "the gesture ends where the controller left it";
  }
}

TEST(HeldPointerMove, IsInjectedOnceNoNewerMoveCameWithinTheInterval) {
  RecordingInputSink sink;
  InputState state;
  state.attach(sink);
  ASSERT_TRUE(apply_control_event(state, PointerMove{0.0, 0.0, "screen:0:0"}, {.session_id = "s-1"}));
  ASSERT_TRUE(apply_control_event(state, PointerMove{0.5, 0.5, "screen:0:0"}, {.session_id = "s-1"}));

  // Waits for the flush; the interval itself is not what is measured here.
  eventually([&] { return sink.records().size() >= 2; });
  EXPECT_EQ(sink.records(), (std::vector<InputRecord>{PointerMotion{0, 0}, PointerMotion{32768, 32768}}));
}

TEST(DetachedInputState, FailsEveryInjection) {
  InputState state;
  const auto result = apply_control_event(state, Key{"KeyA", true}, {.session_id = "s-1"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), rejected("input injection failed"));
}

}  // namespace
}  // namespace brenvoly
