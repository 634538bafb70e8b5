#include "desktop/frame_queue.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

CaptureFrame frame(std::uint64_t at) { return CaptureFrame{at, 1, 1, "data:image/jpeg;base64," + std::to_string(at)}; }

TEST(FrameQueueTest, HoldsTwoFramesAndDropsTheOldestForANewOne) {
  FrameQueue queue;
  EXPECT_FALSE(queue.push(frame(1)));
  EXPECT_FALSE(queue.push(frame(2)));
  EXPECT_TRUE(queue.push(frame(3)));
  EXPECT_EQ(queue.size(), 2u);
  queue.clear();
  EXPECT_EQ(queue.size(), 0u);
}

TEST(FrameQueueTest, TakingAnswersTheNewestFrameAndDropsTheOlderSoTimeNeverGoesBack) {
  FrameQueue queue;
  queue.push(frame(10));
  queue.push(frame(20));
  FrameQueue::Taken taken = queue.take_newest();
  ASSERT_TRUE(taken.frame);
  EXPECT_EQ(*taken.frame, frame(20));
  EXPECT_EQ(taken.dropped, 1u);

  taken = queue.take_newest();
  EXPECT_FALSE(taken.frame);
  EXPECT_EQ(taken.dropped, 0u);

  queue.push(frame(30));
  taken = queue.take_newest();
  EXPECT_EQ(taken.frame->captured_at_ms, 30u);
  EXPECT_EQ(taken.dropped, 0u);
}

}  // namespace
}  // namespace brenvoly
