#include "desktop/previous_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brenvoly {
namespace {

// A 4x3 picture in rows of 20 bytes: 16 of pixels and 4 of padding the comparison must skip.
struct Picture {
  std::uint32_t width = 4;
  std::uint32_t height = 3;
  std::size_t stride = 20;
  PixelLayout layout = PixelLayout::bgrx;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(60, 0x40);

  ScreenImage image() const { return {bytes.data(), width, height, stride, layout}; }
};

TEST(PreviousPictureTest, ReportsAChangeExactlyWhenThePictureDiffers) {
  struct Case {
    std::string name;
    void (*change)(Picture&);
    bool changed;
  };
  const std::vector<Case> cases{
      {"nothing", [](Picture&) {}, false},
      {"row padding", [](Picture& p) { p.bytes[16] = 1; }, false},
      {"first byte", [](Picture& p) { p.bytes[0] = 1; }, true},
      {"last pixel byte", [](Picture& p) { p.bytes[2 * 20 + 15] = 1; }, true},
      {"layout", [](Picture& p) { p.layout = PixelLayout::rgbx; }, true},
      {"height", [](Picture& p) { p.height = 2; }, true},
      {"width, same bytes", [](Picture& p) { p.width = 3; }, true},
  };
  for (const Case& c : cases) {
    PreviousPicture previous;
    Picture picture;
    EXPECT_TRUE(previous.replace(picture.image())) << c.name;
    c.change(picture);
    EXPECT_EQ(previous.replace(picture.image()), c.changed) << c.name;
    // Whatever it was, the newest picture is the one remembered.
    EXPECT_FALSE(previous.replace(picture.image())) << c.name;
  }
}

TEST(PreviousPictureTest, RemembersEveryChangedRowOfAPictureChangedInSeveralPlaces) {
  PreviousPicture previous;
  Picture picture;
  previous.replace(picture.image());
  picture.bytes[20] = 1;  // second row
  picture.bytes[40] = 1;  // third row
  EXPECT_TRUE(previous.replace(picture.image()));
  picture.bytes[40] = 0x40;
  EXPECT_TRUE(previous.replace(picture.image()));
}

TEST(PreviousPictureTest, AfterForgettingTheSamePictureCountsAsChanged) {
  PreviousPicture previous;
  Picture picture;
  previous.replace(picture.image());
  previous.forget();
  EXPECT_TRUE(previous.replace(picture.image()));
  EXPECT_FALSE(previous.replace(picture.image()));
}

// The capturer's word is taken, so the comparison is skipped; not after forgetting, nor for
// another size.
TEST(PreviousPictureTest, AnImageMarkedUnchangedIsNotComparedWhileTheShapeHolds) {
  PreviousPicture previous;
  Picture picture;
  previous.replace(picture.image());
  ScreenImage marked = picture.image();
  marked.unchanged = true;
  EXPECT_FALSE(previous.replace(marked));
  previous.forget();
  EXPECT_TRUE(previous.replace(marked));
  marked.height = 2;
  EXPECT_TRUE(previous.replace(marked));
}

}  // namespace
}  // namespace brenvoly
