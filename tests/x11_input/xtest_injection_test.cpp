// Input injected through XTest into a private X server, as another client sees it.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "control/input_state.h"
#include "platform/x11/xtest_input_sink.h"
#include "support/patience.h"
#include "support/xvfb_server.h"
#include "x11_input/x_event_recorder.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;
using Type = ObservedEvent::Type;

constexpr unsigned int left_button_mask = 1U << 8;    // Button1Mask
constexpr unsigned int right_button_mask = 1U << 10;  // Button3Mask

class XTestInjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = XvfbServer::start_or_skip({.width = 1280, .height = 800});
    if (!server.running()) return;
    sink.emplace(server.display_name());
    state.emplace();
    state->attach(*sink);
    recorder.emplace(server.display_name());
  }

  expected<void, AppError> apply(const ControlEvent& event) {
    return apply_control_event(*state, event, {.session_id = "s-1", .release_generation = state->release_generation});
  }

  XvfbServer server;
  std::optional<XTestInputSink> sink;
  std::optional<InputState> state;  // after the sink: it releases into it when it goes
  std::optional<XEventRecorder> recorder;
};

ObservedEvent key_press(unsigned long keysym) { return {.type = Type::key_press, .keysym = keysym}; }
ObservedEvent key_release(unsigned long keysym) { return {.type = Type::key_release, .keysym = keysym}; }
ObservedEvent button_press(unsigned int button) { return {.type = Type::button_press, .button = button}; }
ObservedEvent button_release(unsigned int button) { return {.type = Type::button_release, .button = button}; }

// Positions are not what these tests look at.
std::vector<ObservedEvent> without_positions(std::vector<ObservedEvent> events) {
  for (auto& event : events) event.x = event.y = 0;
  return events;
}

TEST_F(XTestInjectionTest, EveryKeyOfTheTableTypesItsKey) {
  const std::vector<std::pair<std::string, unsigned long>> keys{
      {"Backspace", XK_BackSpace}, {"Tab", XK_Tab},          {"Enter", XK_Return},      {"ShiftLeft", XK_Shift_L},
      {"ShiftRight", XK_Shift_L},  {"ControlLeft", XK_Control_L}, {"AltRight", XK_Alt_L}, {"Escape", XK_Escape},
      {"Space", XK_space},         {"ArrowLeft", XK_Left},   {"ArrowUp", XK_Up},        {"ArrowRight", XK_Right},
      {"ArrowDown", XK_Down},      {"Digit0", XK_0},         {"Digit9", XK_9},          {"KeyA", XK_a},
      {"Keyz", XK_z},              {"F1", XK_F1},            {"F12", XK_F12},
  };
  for (const auto& [code, keysym] : keys) {
    SCOPED_TRACE(code);
    ASSERT_TRUE(apply(Key{code, true}));
    EXPECT_TRUE(recorder->key_is_down(keysym));
    ASSERT_TRUE(apply(Key{code, false}));
    EXPECT_FALSE(recorder->key_is_down(keysym));
    EXPECT_EQ(without_positions(recorder->take_presses()),
              (std::vector<ObservedEvent>{key_press(keysym), key_release(keysym)}));
  }
}

TEST_F(XTestInjectionTest, ButtonsAreOneTwoAndThree) {
  const std::vector<std::pair<std::string, unsigned int>> buttons{{"left", 1}, {"middle", 2}, {"right", 3}};
  for (const auto& [name, number] : buttons) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(apply(MouseButton{name, true}));
    ASSERT_TRUE(apply(MouseButton{name, false}));
    EXPECT_EQ(without_positions(recorder->take_presses()),
              (std::vector<ObservedEvent>{button_press(number), button_release(number)}));
  }
}

TEST_F(XTestInjectionTest, TheWheelClicksOncePerNotch) {
  struct WheelCase {
    std::string name;
    std::vector<Wheel> turns;
    std::vector<unsigned int> clicks;
  };
  const std::vector<WheelCase> cases{
      {"away from the user", {{.delta_x = 0, .delta_y = 240}}, {4, 4}},
      {"towards the user", {{.delta_x = 0, .delta_y = -120}}, {5}},
      {"right", {{.delta_x = 120, .delta_y = 0}}, {7}},
      {"left", {{.delta_x = -360, .delta_y = 0}}, {6, 6, 6}},
      {"vertical before horizontal", {{.delta_x = 120, .delta_y = 120}}, {4, 7}},
      {"half notches add up", {{.delta_x = 0, .delta_y = 60}, {.delta_x = 0, .delta_y = 60}}, {4}},
      {"a huge turn gives three clicks", {{.delta_x = 0, .delta_y = std::numeric_limits<std::int32_t>::max()}}, {4, 4, 4}},
      {"on each axis", {{.delta_x = std::numeric_limits<std::int32_t>::min(), .delta_y = 0}}, {6, 6, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Wheel& turn : c.turns) ASSERT_TRUE(apply(turn));
    std::vector<ObservedEvent> expected;
    for (const unsigned int button : c.clicks) {
      expected.push_back(button_press(button));
      expected.push_back(button_release(button));
    }
    EXPECT_EQ(without_positions(recorder->take_presses()), expected);
  }
}

TEST_F(XTestInjectionTest, PointerMovesLandOnTheNamedMonitor) {
  ASSERT_TRUE(server.set_monitors({{.name = "LEFT", .x = 0, .y = 0, .width = 640, .height = 800, .primary = true},
                                   {.name = "RIGHT", .x = 640, .y = 0, .width = 640, .height = 800}}));
  struct MoveCase {
    PointerMove move;
    std::pair<int, int> pointer;
  };
  const std::vector<MoveCase> cases{
      {{0.0, 0.0, "RIGHT:640:0"}, {640, 0}},
      {{1.0, 1.0, "RIGHT:640:0"}, {1279, 799}},
      {{0.5, 0.5, "LEFT:0:0"}, {320, 400}},
      {{0.0, 1.0, "LEFT:0:0"}, {0, 799}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move.monitor_id);
    std::this_thread::sleep_for(10ms);  // past the pacing interval
    ASSERT_TRUE(apply(c.move));
    EXPECT_EQ(recorder->pointer(), c.pointer);
  }

  std::this_thread::sleep_for(10ms);
  const auto unknown = apply(PointerMove{0.5, 0.5, "RIGHT:0:0"});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), AppError::invalid_connection_request("selected monitor unavailable"));
}

TEST_F(XTestInjectionTest, AMoveHeldBackByThePacingStillArrives) {
  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
  ASSERT_TRUE(apply(PointerMove{1.0, 1.0, "screen:0:0"}));  // within the interval: held
  ASSERT_TRUE(apply(MouseButton{"left", true}));

  // The press happens where the controller's pointer was last.
  const auto presses = recorder->take_presses();
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0], (ObservedEvent{.type = Type::button_press, .button = 1, .x = 1279, .y = 799}));
  ASSERT_TRUE(apply(MouseButton{"left", false}));

  // With nothing after it, the held move goes out once the interval is over.
  std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(apply(PointerMove{0.0, 0.0, "screen:0:0"}));
  ASSERT_TRUE(apply(PointerMove{0.5, 0.5, "screen:0:0"}));
  eventually([&] { return recorder->pointer() == std::pair{640, 400}; });
  EXPECT_EQ(recorder->pointer(), (std::pair{640, 400}));
}

TEST_F(XTestInjectionTest, ReleaseAllLetsGoOfEverythingHeld) {
  for (const ControlEvent& event : std::vector<ControlEvent>{Key{"ShiftLeft", true}, Key{"KeyQ", true},
                                                             MouseButton{"left", true}, MouseButton{"right", true}}) {
    ASSERT_TRUE(apply(event));
  }
  ASSERT_TRUE(recorder->key_is_down(XK_Shift_L));
  ASSERT_TRUE(recorder->key_is_down(XK_q));
  ASSERT_EQ(recorder->buttons_down(), left_button_mask | right_button_mask);

  release_all_input(*state);

  EXPECT_FALSE(recorder->key_is_down(XK_Shift_L));
  EXPECT_FALSE(recorder->key_is_down(XK_q));
  EXPECT_EQ(recorder->buttons_down(), 0u);
}

TEST_F(XTestInjectionTest, AHeldKeyDoesNotRepeatOnItsOwnAndRepeatsWhenTheControllerRepeatsIt) {
  ASSERT_TRUE(recorder->key_auto_repeats(XK_q));
  ASSERT_TRUE(apply(Key{"KeyQ", true}));
  EXPECT_TRUE(recorder->key_is_down(XK_q));
  EXPECT_FALSE(recorder->key_auto_repeats(XK_q));
  // Longer than the server's delay before it repeats a held key.
  std::this_thread::sleep_for(800ms);
  EXPECT_EQ(without_positions(recorder->take_presses()), std::vector<ObservedEvent>{key_press(XK_q)});

  ASSERT_TRUE(apply(Key{"KeyQ", true}));
  EXPECT_EQ(without_positions(recorder->take_presses()),
            (std::vector<ObservedEvent>{key_release(XK_q), key_press(XK_q)}));
  EXPECT_TRUE(recorder->key_is_down(XK_q));

  ASSERT_TRUE(apply(Key{"KeyQ", false}));
  EXPECT_FALSE(recorder->key_is_down(XK_q));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_q)) << "its repeat is back once it is up";
}

TEST_F(XTestInjectionTest, AKeyWhoseControllerWentQuietIsUpOnTheServerAfterTwoSeconds) {
  ASSERT_TRUE(apply(Key{"ShiftLeft", true}));
  // The watchdog counts from the instant the press is applied, so no earlier than this.
  const auto before_last_press = std::chrono::steady_clock::now();
  ASSERT_TRUE(apply(Key{"KeyQ", true}));
  ASSERT_TRUE(apply(MouseButton{"left", true}));

  // A time-out: the limit is what is tested, with room for a loaded machine after it.
  const auto deadline = before_last_press + quiet_key_limit + 5s;
  while ((recorder->key_is_down(XK_q) || recorder->key_is_down(XK_Shift_L)) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_GE(std::chrono::steady_clock::now() - before_last_press, quiet_key_limit);
  EXPECT_FALSE(recorder->key_is_down(XK_q));
  EXPECT_FALSE(recorder->key_is_down(XK_Shift_L));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_q));
  EXPECT_EQ(recorder->buttons_down(), left_button_mask) << "a button is left to the session's own ending";
}

TEST_F(XTestInjectionTest, AfterAResolutionChangeThePointerReachesTheNewScreen) {
  std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(apply(PointerMove{0.5, 0.5, "screen:0:0"}));
  ASSERT_EQ(recorder->pointer(), (std::pair{640, 400}));

  ASSERT_TRUE(server.set_screen_size(1024, 768));
  struct MoveCase {
    PointerMove move;
    std::pair<int, int> pointer;
  };
  for (const auto& c : std::vector<MoveCase>{{{0.5, 0.5, "screen:0:0"}, {512, 384}},
                                             {{1.0, 1.0, "screen:0:0"}, {1023, 767}},
                                             {{0.0, 0.0, "screen:0:0"}, {0, 0}}}) {
    SCOPED_TRACE(std::to_string(c.move.x));
    std::this_thread::sleep_for(10ms);  // past the pacing interval
    ASSERT_TRUE(apply(c.move));
    EXPECT_EQ(recorder->pointer(), c.pointer);
  }
}

TEST_F(XTestInjectionTest, EventsThatDoNotPassTheirChecksReachNoWindow) {
  const std::vector<std::pair<ControlEvent, std::string>> cases{
      {Key{"Key[", true}, "unsupported key"},
      {Key{"MetaLeft", true}, "unsupported key"},
      {MouseButton{"back", true}, "unsupported mouse button"},
      {PointerMove{1.5, 0.5, "screen:0:0"}, "invalid pointer coordinates"},
  };
  for (const auto& [event, text] : cases) {
    SCOPED_TRACE(text);
    const auto result = apply(event);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), AppError::invalid_connection_request(text));
  }
  EXPECT_TRUE(recorder->take().empty());
}

TEST(XTestInputSinkWithoutServer, FailsInsteadOfEndingTheProcess) {
  XvfbServer server = XvfbServer::start_or_skip({});
  if (!server.running()) return;
  XTestInputSink sink(server.display_name());
  InputState state;
  state.attach(sink);
  ASSERT_TRUE(apply_control_event(state, Key{"KeyA", true}, {.session_id = "s-1"}));
  server.stop();

  const auto result = apply_control_event(state, Key{"KeyA", false}, {.session_id = "s-1"});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError::invalid_connection_request("input injection failed"));
  std::lock_guard lock(state.mutex);
  EXPECT_TRUE(state.pressed_keys.contains(65)) << "the release did not happen";
}

}  // namespace
}  // namespace brenvoly
