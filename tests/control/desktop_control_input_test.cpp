// The command: its argument reader and its binding check come before any injection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "control/input_state.h"
#include "platform/memory/recording_app.h"
#include "support/awaited_command.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

class DesktopControlInputTest : public ::testing::Test {
 protected:
  Answer call(json event) {
    return awaited_answer(app, "desktop_control_input", {{"sessionId", "s-1"}, {"event", std::move(event)}});
  }

  RecordingApp app;
};

TEST_F(DesktopControlInputTest, AnEventWithoutAHostBindingIsDropped) {
  // Held for another session, which this refusal does not end.
  ASSERT_TRUE(apply_control_event(app.states().input, Key{"KeyA", true}, {.session_id = "s-0"}));
  app.recording_input().clear();

  for (const json& event : {json{{"kind", "key"}, {"code", "KeyB"}, {"down", true}}, json{{"kind", "release_all"}},
                            json::array({"mouse_button", "left", true})}) {
    SCOPED_TRACE(event.dump());
    const Answer answer = call(event);
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, R"({"kind":"authentication_required"})");
  }
  EXPECT_TRUE(app.recording_input().records().empty());
  std::lock_guard lock(app.states().input.mutex);
  EXPECT_TRUE(app.states().input.pressed_keys.contains(65)) << "release_all was dropped too";
}

TEST_F(DesktopControlInputTest, AnEventThatDoesNotReadIsRejectedWithTheFrameworkText) {
  const std::vector<std::pair<json, std::string>> cases{
      {json{{"code", "KeyA"}, {"down", true}}, "missing field `kind`"},
      {json{{"kind", "Pointer_Move"}},
       "unknown variant `Pointer_Move`, expected one of `pointer_move`, `mouse_button`, `wheel`, `key`, `release_all`"},
      {json{{"kind", "wheel"}, {"delta_x", 1.5}, {"delta_y", 0}}, "invalid type: floating point `1.5`, expected i32"},
      {json("key"), "invalid type: string \"key\", expected internally tagged enum ControlEvent"},
  };
  for (const auto& [event, reason] : cases) {
    SCOPED_TRACE(event.dump());
    const Answer answer = call(event);
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, json("invalid args `event` for command `desktop_control_input`: " + reason).dump());
  }
  EXPECT_TRUE(app.recording_input().records().empty());
}

}  // namespace
}  // namespace brenvoly
