#include "desktop/capture_records.h"

#include <gtest/gtest.h>

namespace brenvoly {
namespace {

TEST(CaptureRecordsTest, FrameIsWrittenWithItsKeysInOrderAndItsTextEscapedWhenNeeded) {
  EXPECT_EQ(capture_frame_to_json({1700000000123, 1920, 1080, "data:image/jpeg;base64,/9j/4A=="}),
            R"({"capturedAtMs":1700000000123,"width":1920,"height":1080,"dataUrl":"data:image/jpeg;base64,/9j/4A=="})");
  EXPECT_EQ(capture_frame_to_json({0, 0, 0, "a\"b\\c\n\xff"}),
            R"({"capturedAtMs":0,"width":0,"height":0,"dataUrl":"a\"b\\c\n)"
            "\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace brenvoly
