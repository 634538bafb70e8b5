// A teardown that comes between a capture start's check of the host binding and its act: the
// start must not leave a capture running after the teardown.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <nlohmann/json.hpp>
#include <string>

#include "commands/answer_recorder.h"
#include "desktop/desktop_state.h"
#include "platform/memory/recording_app.h"
#include "signaling/live_session_teardown.h"
#include "signaling/signaling_testing.h"
#include "support/awaited_command.h"
#include "support/run_task.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Outcome = CommandReply::Outcome;

struct RaceCase {
  std::string name;
  // Runs on the start's thread after its check, before the capture is stored.
  std::function<void(RecordingApp&)> between;
  bool captures;
  friend void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }
};

class CaptureStartAgainstTeardown : public ::testing::TestWithParam<RaceCase> {};

TEST_P(CaptureStartAgainstTeardown, ACheckBeforeTheTeardownDoesNotActAfterIt) {
  const ScopedUserFolders folders;  // a teardown writes to the runtime log
  RecordingApp app;
  app.fake_screen().set_monitors({fake_monitor(1, "screen", {0, 0, 64, 48}, true)});
  const FakeSignalingPump pump = bind_test_signaling_session(app.states().signaling, "s-1", "host", {"screen_view"});
  bool ran = false;
  // The start enumerates the monitors to find the one asked for: after the check, before the act.
  app.fake_screen().run_at_next_enumeration([&] {
    GetParam().between(app);
    ran = true;
  });

  const Answer answer = awaited_answer(app, "desktop_capture_start", {{"sessionId", "s-1"}, {"monitorId", "screen:0:0"}});
  ASSERT_TRUE(ran);
  EXPECT_EQ(capture_stats(app.states().desktop).running, GetParam().captures);
  if (GetParam().captures) {
    EXPECT_EQ(answer.outcome, Outcome::resolved) << answer.json;
  } else {
    EXPECT_EQ(answer.outcome, Outcome::rejected);
    EXPECT_EQ(answer.json, R"({"kind":"invalid_connection_request","message":"host session binding rejected"})");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CaptureStartAgainstTeardown,
    ::testing::Values(
        RaceCase{"nothing_in_between", [](RecordingApp&) {}, true},
        RaceCase{"session_end_or_sign_out", [](RecordingApp& app) { run_task(app, teardown_live_session(app)); },
                 false},
        RaceCase{"relay_stop", [](RecordingApp& app) { (void)awaited_answer(app, "remote_signaling_stop"); }, false},
        RaceCase{"another_session_bound",
                 [](RecordingApp& app) {
                   (void)bind_test_signaling_session(app.states().signaling, "s-2", "host", {"screen_view"});
                 },
                 false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace brenvoly
