#include "desktop/capture_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>

namespace brenvoly {
namespace {

TEST(CaptureRecordsTest, FrameIsWrittenWithItsKeysInOrderAndItsTextEscapedWhenNeeded) {
  EXPECT_EQ(capture_frame_to_json({1700000000123, 1920, 1080, "data:image/jpeg;base64,/9j/4A==", 7}),
            R"({"capturedAtMs":1700000000123,"width":1920,"height":1080,"picture":7,)"
            R"("dataUrl":"data:image/jpeg;base64,/9j/4A=="})");
  EXPECT_EQ(capture_frame_to_json({0, 0, 0, "a\"b\\c\n\xff", 0}),
            R"({"capturedAtMs":0,"width":0,"height":0,"picture":0,"dataUrl":"a\"b\\c\n)"
            "\xEF\xBF\xBD\"}");
}

TEST(CaptureRecordsTest, FrameLeavesOutThePictureOnlyWhenTheReaderShowsThatVeryPicture) {
  const CaptureFrame frame{5, 2, 2, "data:image/jpeg;base64,/9j/4A==", 42};
  const auto data_url_for = [&](std::optional<std::uint32_t> shown) {
    return nlohmann::json::parse(capture_frame_to_json(frame, shown))["dataUrl"].get<std::string>();
  };
  EXPECT_EQ(data_url_for(42), "");
  EXPECT_EQ(data_url_for(41), frame.data_url);
  EXPECT_EQ(data_url_for(std::nullopt), frame.data_url);
}

}  // namespace
}  // namespace brenvoly
