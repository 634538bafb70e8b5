#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/answer_recorder.h"
#include "desktop/desktop_state.h"
#include "platform/memory/recording_app.h"
#include "support/awaited_command.h"
#include "support/patience.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

const std::string idle_stats =
    R"({"running":false,"capturedFrames":0,"encodedFrames":0,"droppedFrames":0,"queueDepth":0,)"
    R"("captureFps":0.0,"encodeFps":0.0,"lastErrorCode":null})";

class CaptureCommandsTest : public ::testing::Test {
 protected:
  CaptureCommandsTest() {
    app.fake_screen().set_monitors({fake_monitor(4, "HDMI:1", {-800, 0, 800, 600}, true)});
  }

  Answer call_async(std::string name, json arguments = json::object()) {
    return awaited_answer(app, std::move(name), std::move(arguments));
  }

  RecordingApp app;
};

TEST_F(CaptureCommandsTest, MonitorsAnswersTheListOrTheEnumerationError) {
  Answer answer = call_async("desktop_monitors");
  EXPECT_EQ(answer.outcome, Outcome::resolved);
  EXPECT_EQ(answer.json,
            R"([{"id":"HDMI_1:-800:0","name":"HDMI:1","x":-800,"y":0,"width":800,"height":600,"primary":true,)"
            R"("scaleFactor":1.0}])");

  app.fake_screen().fail_enumeration(true);
  answer = call_async("desktop_monitors");
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, R"({"kind":"remote_api","message":"monitor_enumeration_failed"})");
}

TEST_F(CaptureCommandsTest, StartWithoutAHostBindingIsRefusedAndLeavesARunningCaptureAlone) {
  ASSERT_TRUE(start_capture(app.states().desktop, app.screen_source(), "HDMI_1:-800:0", 30));
  const Answer answer = call_async("desktop_capture_start", {{"sessionId", "s-1"}, {"monitorId", "HDMI_1:-800:0"}});
  EXPECT_EQ(answer.outcome, Outcome::rejected);
  EXPECT_EQ(answer.json, R"({"kind":"authentication_required"})");
  EXPECT_TRUE(capture_stats(app.states().desktop).running);
}

// The page's picture number is refused at the door unless it is one a frame can carry.
TEST_F(CaptureCommandsTest, FrameRefusesAShownPictureThatIsNoPictureNumber) {
  ASSERT_TRUE(start_capture(app.states().desktop, app.screen_source(), "HDMI_1:-800:0", 30));
  for (const json& shown : {json("7"), json(-1), json(4294967296), json(1.5), json::array()}) {
    const Answer answer = call_sync(app, "desktop_capture_frame", json{{"shownPicture", shown}});
    EXPECT_EQ(answer.outcome, Outcome::rejected) << shown;
    EXPECT_TRUE(answer.json.starts_with(R"("invalid args `shownPicture` for command `desktop_capture_frame`: )")) << answer.json;
  }
}

TEST_F(CaptureCommandsTest, FrameStopAndMetricsAnswerTheRunningCaptureThenTheIdleRecord) {
  EXPECT_EQ(call_sync(app, "desktop_capture_frame", json::object()).json, "null");
  ASSERT_TRUE(start_capture(app.states().desktop, app.screen_source(), "HDMI_1:-800:0", 30));

  std::string frame;
  ASSERT_TRUE(eventually([&] {
    frame = call_sync(app, "desktop_capture_frame", json::object()).json;
    return frame != "null";
  }));
  const json parsed = json::parse(frame);
  EXPECT_EQ(parsed["width"], 800);
  EXPECT_EQ(parsed["height"], 600);
  EXPECT_TRUE(parsed["dataUrl"].get<std::string>().starts_with("data:image/jpeg;base64,/9j/"));
  EXPECT_TRUE(frame.starts_with(R"({"capturedAtMs":)"));

  // A reader that shows this picture is not sent it again while the screen stays the same.
  std::string again;
  ASSERT_TRUE(eventually([&] {
    again = call_sync(app, "desktop_capture_frame", json{{"shownPicture", parsed["picture"]}}).json;
    return again != "null";
  }));
  EXPECT_EQ(json::parse(again)["picture"], parsed["picture"]);
  EXPECT_EQ(json::parse(again)["dataUrl"], "");

  EXPECT_EQ(json::parse(call_sync(app, "desktop_capture_metrics", json::object()).json)["running"], true);
  EXPECT_EQ(call_sync(app, "desktop_capture_stop", json::object()).json, idle_stats);
  EXPECT_EQ(call_sync(app, "desktop_capture_metrics", json::object()).json, idle_stats);
  EXPECT_EQ(call_sync(app, "desktop_capture_frame", json::object()).json, "null");
}

}  // namespace
}  // namespace brenvoly
