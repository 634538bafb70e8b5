#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "desktop/capture_worker.h"
#include "desktop/desktop_state.h"
#include "desktop/fake_screen_source.h"
#include "support/jpeg_data_url.h"
#include "support/patience.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

// How many threads of this process carry the capture thread's name.
int capture_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == capture_thread_name) ++count;
  }
  return count;
}

// The kernel drops a thread from /proc/self/task a moment after its join has returned.
bool no_capture_thread_left() {
  return eventually([] { return capture_threads() == 0; });
}

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

TEST(CaptureRateTest, TargetIsClampedToOneToThirtyWithFifteenByDefault) {
  const std::vector<std::pair<std::optional<std::uint32_t>, std::uint32_t>> cases{
      {std::nullopt, 15}, {0, 1}, {1, 1}, {30, 30}, {31, 30}, {4294967295u, 30}};
  for (const auto& [target, rate] : cases) EXPECT_EQ(capture_frame_rate(target), rate) << target.value_or(-1);
  EXPECT_EQ(frame_period(1), 1s);
  EXPECT_EQ(frame_period(15), 66'666'667ns);
  EXPECT_EQ(frame_period(30), 33'333'333ns);
}

class CaptureTest : public ::testing::Test {
 protected:
  static constexpr MonitorGeometry left_area{0, 0, 64, 48};
  static constexpr MonitorGeometry right_area{64, 0, 32, 16};

  expected<CaptureStats, AppError> start(std::string id, std::optional<std::uint32_t> fps = 30) {
    return start_capture(state, screen, std::move(id), fps);
  }

  // A held capture would keep the state's destructor waiting.
  void TearDown() override { screen.hold_captures(false); }

  FakeScreenSource screen{{fake_monitor(1, "LEFT", left_area, true), fake_monitor(2, "RIGHT", right_area)}};
  DesktopState state;
};

TEST_F(CaptureTest, IdleStateAnswersTheIdleRecordAndNoFrame) {
  EXPECT_EQ(capture_stats(state), CaptureStats{});
  EXPECT_EQ(stop_capture(state), CaptureStats{});
  EXPECT_EQ(stop_capture(state), CaptureStats{});
  EXPECT_FALSE(take_latest_frame(state));
}

TEST_F(CaptureTest, CapturesTheMonitorAsJpegDataUrlsOnANamedThreadUntilStopped) {
  const std::uint64_t before = now_ms();
  const auto started = start("RIGHT:64:0");
  ASSERT_TRUE(started) << started.error().message();
  EXPECT_TRUE(started->running);
  EXPECT_FALSE(started->last_error_code);
  EXPECT_EQ(capture_threads(), 1);

  std::optional<CaptureFrame> frame;
  ASSERT_TRUE(eventually([&] { return (frame = take_latest_frame(state)).has_value(); }));
  EXPECT_EQ(frame->width, 32u);
  EXPECT_EQ(frame->height, 16u);
  EXPECT_GE(frame->captured_at_ms, before);
  EXPECT_LE(frame->captured_at_ms, now_ms());
  const auto image = decode_jpeg_data_url(frame->data_url);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 32);
  EXPECT_NEAR(image->at(5, 5).green, FakeScreenSource::grey, 2);

  const CaptureStats running = capture_stats(state);
  EXPECT_TRUE(running.running);
  EXPECT_GE(running.captured_frames, 1u);
  EXPECT_GE(running.encoded_frames, 1u);
  EXPECT_GT(running.capture_fps, 0.0);

  EXPECT_EQ(stop_capture(state), CaptureStats{});
  EXPECT_TRUE(no_capture_thread_left());
  EXPECT_EQ(capture_stats(state), CaptureStats{});
  EXPECT_FALSE(take_latest_frame(state));
}

// A still screen is not encoded again, yet every capture still gives a whole frame of its own.
TEST_F(CaptureTest, StillScreenGivesTheSameJpegWithEachFramesOwnTimeUntilThePictureChanges) {
  ASSERT_TRUE(start("LEFT:0:0"));
  std::optional<CaptureFrame> first;
  ASSERT_TRUE(eventually([&] { return (first = take_latest_frame(state)).has_value(); }));
  std::this_thread::sleep_for(5ms);
  std::optional<CaptureFrame> later;
  ASSERT_TRUE(eventually([&] {
    later = take_latest_frame(state);
    return later && later->captured_at_ms > first->captured_at_ms;
  }));
  EXPECT_EQ(later->data_url, first->data_url);
  const CaptureStats still = capture_stats(state);
  EXPECT_EQ(still.encoded_frames, still.captured_frames);

  screen.set_monitors({fake_monitor(1, "LEFT", {0, 0, 40, 30}, true)});
  std::optional<CaptureFrame> resized;
  ASSERT_TRUE(eventually([&] { return (resized = take_latest_frame(state)) && resized->width == 40; }));
  const auto image = decode_jpeg_data_url(resized->data_url);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 40);
  EXPECT_EQ(image->height, 30);
}

TEST_F(CaptureTest, UnknownMonitorFailsTheStartAndLeavesAnEarlierCaptureStopped) {
  ASSERT_TRUE(start("LEFT:0:0"));
  const auto started = start("LEFT:0:1");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), AppError::remote_api("selected_monitor_unavailable"));
  EXPECT_EQ(capture_stats(state), CaptureStats{});
  EXPECT_TRUE(no_capture_thread_left());

  screen.fail_enumeration(true);
  EXPECT_EQ(start("LEFT:0:0").error(), AppError::remote_api("monitor_enumeration_failed"));
}

TEST_F(CaptureTest, MonitorGoneBeforeTheThreadSelectsItFailsTheStartInsteadOfShowingRunning) {
  screen.set_monitors_after(1, {});  // the start's own selection still finds it
  const auto started = start("LEFT:0:0");
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), AppError::remote_api("selected_monitor_unavailable"));
  EXPECT_EQ(capture_stats(state), CaptureStats{});
  EXPECT_TRUE(no_capture_thread_left());
}

TEST_F(CaptureTest, MonitorGoneDuringCaptureKeepsRunningWithTheErrorAndItsQueuedFrames) {
  ASSERT_TRUE(start("LEFT:0:0"));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).queue_depth > 0; }));
  screen.set_monitors({fake_monitor(2, "RIGHT", right_area)});
  ASSERT_TRUE(eventually([&] {
    return capture_stats(state).last_error_code == std::optional<std::string>("capture_temporarily_unavailable");
  }));
  const std::uint64_t captured = capture_stats(state).captured_frames;
  const std::size_t attempts = screen.captures_begun();
  ASSERT_TRUE(eventually([&] { return screen.captures_begun() > attempts + 2; }));
  const CaptureStats later = capture_stats(state);
  EXPECT_TRUE(later.running);
  EXPECT_EQ(later.captured_frames, captured);
  const auto frame = take_latest_frame(state);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, left_area.width);
}

TEST_F(CaptureTest, AnImageJpegCannotHoldIsCountedAsCapturedButNotEncoded) {
  screen.set_monitors({fake_monitor(1, "FLAT", {0, 0, 0, 48})});
  ASSERT_TRUE(start("FLAT:0:0"));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).captured_frames >= 2; }));
  const CaptureStats stats = capture_stats(state);
  EXPECT_EQ(stats.encoded_frames, 0u);
  EXPECT_EQ(stats.queue_depth, 0u);
  EXPECT_EQ(stats.last_error_code, std::optional<std::string>("preview_encode_failed"));
}

TEST_F(CaptureTest, ABrokenCapturerIsReplacedAndCaptureResumes) {
  screen.fail_captures(CaptureFailure::permanent);
  ASSERT_TRUE(start("LEFT:0:0"));
  ASSERT_TRUE(eventually([&] { return screen.capturers_opened() >= 3; }));
  screen.fail_captures(std::nullopt);
  ASSERT_TRUE(eventually([&] { return capture_stats(state).encoded_frames >= 1; }));
  // The code stays until a newer one replaces it.
  EXPECT_EQ(capture_stats(state).last_error_code, std::optional<std::string>("capture_temporarily_unavailable"));
}

TEST_F(CaptureTest, ARestartBeginsWithFreshFiguresAndNoError) {
  screen.fail_captures(CaptureFailure::temporary);
  ASSERT_TRUE(start("LEFT:0:0", 1));
  // Seen right after the failed capture: the thread now pauses for a second.
  ASSERT_TRUE(eventually([&] { return capture_stats(state).last_error_code.has_value(); }));
  screen.fail_captures(std::nullopt);
  screen.hold_captures(true);  // nothing is captured after the restart until released
  const auto restarted = start("LEFT:0:0");
  ASSERT_TRUE(restarted);
  EXPECT_EQ(restarted->captured_frames, 0u);
  EXPECT_EQ(restarted->dropped_frames, 0u);
  EXPECT_EQ(restarted->queue_depth, 0u);
  EXPECT_FALSE(restarted->last_error_code);
  EXPECT_EQ(capture_threads(), 1);
}

TEST_F(CaptureTest, RightAfterTheStartTheRatesStayFinite) {
  screen.hold_captures(true);
  const auto started = start("LEFT:0:0");
  ASSERT_TRUE(started);
  EXPECT_EQ(started->capture_fps, 0.0);
  EXPECT_EQ(started->encode_fps, 0.0);
}

TEST_F(CaptureTest, StopWaitsForTheCaptureUnderWayWithoutLockingOutFramesAndFigures) {
  ASSERT_TRUE(start("LEFT:0:0", 1));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).queue_depth == 1; }));
  screen.hold_captures(true);
  const std::size_t begun = screen.captures_begun();
  ASSERT_TRUE(eventually([&] { return screen.captures_begun() > begun; }));  // the next capture now hangs

  auto stopping = std::async(std::launch::async, [&] { return stop_capture(state); });
  EXPECT_EQ(stopping.wait_for(50ms), std::future_status::timeout);  // joining the busy thread
  // Neither waits behind the join.
  EXPECT_EQ(capture_stats(state), CaptureStats{});
  EXPECT_FALSE(take_latest_frame(state));

  screen.hold_captures(false);
  EXPECT_EQ(stopping.get(), CaptureStats{});
  EXPECT_TRUE(no_capture_thread_left());
}

TEST_F(CaptureTest, TakingTheNewestFrameCountsTheOlderOnesAsDropped) {
  ASSERT_TRUE(start("LEFT:0:0"));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).queue_depth == 2; }));
  screen.hold_captures(true);
  const std::size_t begun = screen.captures_begun();
  ASSERT_TRUE(eventually([&] { return screen.captures_begun() > begun; }));  // the thread now waits
  const CaptureStats before = capture_stats(state);

  ASSERT_TRUE(take_latest_frame(state));
  const CaptureStats after = capture_stats(state);
  EXPECT_EQ(after.dropped_frames, before.dropped_frames + before.queue_depth - 1);
  EXPECT_EQ(after.queue_depth, 0u);
  EXPECT_FALSE(take_latest_frame(state));
}

TEST_F(CaptureTest, DestroyingTheStateStopsItsCapture) {
  {
    DesktopState scoped;
    ASSERT_TRUE(start_capture(scoped, screen, "LEFT:0:0", 30));
    EXPECT_EQ(capture_threads(), 1);
  }
  EXPECT_TRUE(no_capture_thread_left());
}

}  // namespace
}  // namespace brenvoly
