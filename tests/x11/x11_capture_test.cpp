#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_state.h"
#include "desktop/monitor_list.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_monitors.h"
#include "platform/x11/x11_screen_capturer.h"
#include "platform/x11/x11_screen_source.h"
#include "support/jpeg_data_url.h"
#include "support/patience.h"
#include "support/xvfb_server.h"

// After GoogleTest: Xlib's macros would break its declarations.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace brenvoly {
namespace {

using namespace std::chrono_literals;

struct Rgb {
  int red, green, blue;
};

constexpr Rgb red{220, 30, 30};
constexpr Rgb green{30, 200, 60};
constexpr Rgb blue{40, 50, 210};
constexpr Rgb white{250, 250, 250};

void paint(Display* display, Drawable drawable, int x, int y, int width, int height, Rgb colour) {
  GC gc = XCreateGC(display, drawable, 0, nullptr);
  XSetForeground(display, gc, static_cast<unsigned long>(colour.red << 16 | colour.green << 8 | colour.blue));
  XFillRectangle(display, drawable, gc, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFreeGC(display, gc);
  XSync(display, False);
}

// Paints straight onto the root window, which is what the screen shows.
void fill(const XvfbServer& server, int x, int y, int width, int height, Rgb colour) {
  auto display = X11Display::open(server.display_name());
  ASSERT_TRUE(display) << display.error();
  paint(display->get(), display->root(), x, y, width, height, colour);
}

// JPEG at quality 72 keeps flat areas within a few steps of their colour.
void expect_colour(const RgbImage& image, int x, int y, Rgb colour) {
  const RgbImage::Rgb seen = image.at(x, y);
  EXPECT_NEAR(seen.red, colour.red, 8) << "at " << x << "," << y;
  EXPECT_NEAR(seen.green, colour.green, 8) << "at " << x << "," << y;
  EXPECT_NEAR(seen.blue, colour.blue, 8) << "at " << x << "," << y;
}

// Two monitors side by side, 320x240 each; the right one's name holds a ":".
class X11CaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = XvfbServer::start_or_skip(
        {.width = 640, .height = 240, .shared_memory = shared_memory(), .drawing_reports = drawing_reports()});
    if (!server.running()) return;
    const auto set = server.set_monitors({{"LEFT", 0, 0, 320, 240, true}, {"RI:GHT", 320, 0, 320, 240, false}});
    ASSERT_TRUE(set) << set.error();
    // The right monitor: four quadrants of known colours.
    fill(server, 0, 0, 640, 240, white);
    fill(server, 320, 0, 160, 120, red);
    fill(server, 480, 0, 160, 120, green);
    fill(server, 320, 120, 160, 120, blue);
  }

  virtual bool shared_memory() const { return true; }
  virtual bool drawing_reports() const { return true; }

  ScreenMonitor monitor_named(ScreenSource& screen, const std::string& name) {
    auto monitors = screen.monitors();
    if (!monitors) {
      ADD_FAILURE() << monitors.error();
      return {};
    }
    for (ScreenMonitor& monitor : *monitors) {
      if (monitor.name == name) return monitor;
    }
    ADD_FAILURE() << "no monitor " << name;
    return {};
  }

  static void expect_right_monitor(const RgbImage& image) {
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    expect_colour(image, 80, 60, red);
    expect_colour(image, 240, 60, green);
    expect_colour(image, 80, 180, blue);
    expect_colour(image, 240, 180, white);
  }

  XvfbServer server;
};

TEST_F(X11CaptureTest, ListsTheRandrMonitorsWithIdsPositionsAndThePrimaryFlag) {
  X11ScreenSource screen(server.display_name());
  const auto listed = list_monitors(screen);
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_EQ(*listed, (std::vector<MonitorInfo>{{"LEFT:0:0", "LEFT", 0, 0, 320, 240, true, 1.0f},
                                               {"RI_GHT:320:0", "RI:GHT", 320, 0, 320, 240, false, 1.0f}}));
}

TEST_F(X11CaptureTest, ScaleFactorFollowsTheServersXftDpi) {
  {
    auto display = X11Display::open(server.display_name());
    ASSERT_TRUE(display) << display.error();
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(display->get(), display->root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(display->get(), False);
  }
  X11ScreenSource screen(server.display_name());
  const auto listed = list_monitors(screen);
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_EQ(listed->at(0).scale_factor, 2.0f);
}

TEST_F(X11CaptureTest, CapturedFramesShowTheMonitorsPixels) {
  X11ScreenSource screen(server.display_name());
  DesktopState state;
  const auto started = start_capture(state, screen, "RI_GHT:320:0", 30);
  ASSERT_TRUE(started) << started.error().message();
  std::optional<CaptureFrame> frame;
  ASSERT_TRUE(eventually([&] { return (frame = take_latest_frame(state)).has_value(); }));
  EXPECT_EQ(frame->width, 320u);
  EXPECT_EQ(frame->height, 240u);
  const auto image = decode_jpeg_data_url(frame->data_url);
  ASSERT_TRUE(image) << image.error();
  expect_right_monitor(*image);
  EXPECT_FALSE(capture_stats(state).last_error_code);
}

TEST_F(X11CaptureTest, AMonitorThatDisappearsLeavesCaptureRunningWithTheError) {
  X11ScreenSource screen(server.display_name());
  DesktopState state;
  ASSERT_TRUE(start_capture(state, screen, "RI_GHT:320:0", 30));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).encoded_frames > 0; }));
  ASSERT_TRUE(server.remove_monitor("RI:GHT"));
  ASSERT_TRUE(eventually([&] {
    return capture_stats(state).last_error_code == std::optional<std::string>("capture_temporarily_unavailable");
  }));
  EXPECT_TRUE(capture_stats(state).running);
  EXPECT_TRUE(take_latest_frame(state));
}

TEST_F(X11CaptureTest, AServerThatGoesAwayFailsCapturesWithoutEndingTheProcess) {
  X11ScreenSource screen(server.display_name());
  DesktopState state;
  ASSERT_TRUE(start_capture(state, screen, "LEFT:0:0", 30));
  ASSERT_TRUE(eventually([&] { return capture_stats(state).encoded_frames > 0; }));
  server.stop();
  ASSERT_TRUE(eventually([&] { return capture_stats(state).last_error_code.has_value(); }));
  EXPECT_EQ(stop_capture(state), CaptureStats{});
  EXPECT_EQ(list_monitors(screen).error(), AppError::remote_api("monitor_enumeration_failed"));
}

// The newest frame whose picture is not `shown`; none when none comes.
std::optional<CaptureFrame> next_picture(DesktopState& state, std::optional<std::uint32_t> shown) {
  std::optional<CaptureFrame> frame;
  if (!eventually([&] { return (frame = take_latest_frame(state)) && frame->picture != shown; })) return std::nullopt;
  return frame;
}

TEST_F(X11CaptureTest, EveryChangeGetsAPictureNumberNeverGivenBefore) {
  X11ScreenSource screen(server.display_name());
  DesktopState state;
  ASSERT_TRUE(start_capture(state, screen, "RI_GHT:320:0", 30));
  const auto first = next_picture(state, std::nullopt);
  ASSERT_TRUE(first);
  std::vector<std::uint32_t> numbers{first->picture};
  struct Change {
    std::string name;
    int x, y, width, height;
    Rgb colour;
  };
  // Each keeps the size; two bring back what the screen showed before.
  const std::vector<Change> changes{{"a quadrant", 320, 0, 160, 120, green},
                                    {"the quadrant back as at first", 320, 0, 160, 120, red},
                                    {"one pixel", 639, 239, 1, 1, blue},
                                    {"the pixel back", 639, 239, 1, 1, white}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    fill(server, change.x, change.y, change.width, change.height, change.colour);
    const auto frame = next_picture(state, numbers.back());
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::ranges::find(numbers, frame->picture), numbers.end());
    numbers.push_back(frame->picture);
  }
}

TEST_F(X11CaptureTest, ARestartOrAMonitorSwitchNeverReusesAPictureNumber) {
  X11ScreenSource screen(server.display_name());
  DesktopState state;
  std::vector<std::uint32_t> numbers;
  for (const std::string monitor : {"RI_GHT:320:0", "RI_GHT:320:0", "LEFT:0:0", "RI_GHT:320:0"}) {
    SCOPED_TRACE(monitor);
    ASSERT_TRUE(start_capture(state, screen, monitor, 30));
    const auto frame = next_picture(state, std::nullopt);
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::ranges::find(numbers, frame->picture), numbers.end());
    numbers.push_back(frame->picture);
  }
}

TEST_F(X11CaptureTest, CapturerReadsTheMonitorsCurrentRectangleEachTime) {
  auto capturer = X11ScreenCapturer::open(server.display_name());
  ASSERT_TRUE(capturer) << capturer.error();
  EXPECT_TRUE((*capturer)->uses_shared_memory());
  X11ScreenSource screen(server.display_name());
  const ScreenMonitor right = monitor_named(screen, "RI:GHT");
  ASSERT_TRUE((*capturer)->capture(right.key));

  // Same monitor (same key), new place and size.
  ASSERT_TRUE(server.set_monitors({{"LEFT", 0, 0, 320, 240, true}, {"RI:GHT", 480, 120, 160, 120, false}}));
  const auto image = (*capturer)->capture(right.key);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 160u);
  EXPECT_EQ(image->height, 120u);
  // The white bottom-right quadrant, in the server's 32-bit layout.
  EXPECT_EQ(image->layout, PixelLayout::bgrx);
  EXPECT_EQ(image->pixels[0], white.blue);
  EXPECT_EQ(image->pixels[2], white.red);
}

// The pixel of a captured image at (x, y), as red, green, blue.
Rgb pixel_at(const ScreenImage& image, int x, int y) {
  const std::uint8_t* pixel = image.pixels + static_cast<std::size_t>(y) * image.stride + static_cast<std::size_t>(x) * 4;
  return {pixel[2], pixel[1], pixel[0]};  // bgrx
}

void expect_pixel(const ScreenImage& image, int x, int y, Rgb colour) {
  const Rgb seen = pixel_at(image, x, y);
  EXPECT_EQ(seen.red, colour.red) << "at " << x << "," << y;
  EXPECT_EQ(seen.green, colour.green) << "at " << x << "," << y;
  EXPECT_EQ(seen.blue, colour.blue) << "at " << x << "," << y;
}

// A capturer on a clock the test moves.
struct CapturerOnTestClock {
  explicit CapturerOnTestClock(const XvfbServer& server, bool lose_drawing_reports = false) {
    auto opened = X11ScreenCapturer::open(
        server.display_name(), {.clock = [this] { return now; }, .lose_drawing_reports = lose_drawing_reports});
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return;
    }
    capturer = std::move(*opened);
  }
  CapturerOnTestClock(const CapturerOnTestClock&) = delete;  // the clock reads this object

  ScreenImage capture(const ScreenMonitor& monitor) {
    const auto image = capturer->capture(monitor.key);
    EXPECT_TRUE(image);
    return image.value_or(ScreenImage{});
  }

  std::chrono::steady_clock::time_point now{};
  std::unique_ptr<X11ScreenCapturer> capturer;
};

TEST_F(X11CaptureTest, AStillScreenIsNotReadAgainAndEverythingDrawnShows) {
  CapturerOnTestClock on_test_clock(server);
  ASSERT_TRUE(on_test_clock.capturer);
  X11ScreenCapturer& capturer = *on_test_clock.capturer;
  EXPECT_TRUE(capturer.uses_drawing_reports());
  X11ScreenSource screen(server.display_name());
  const ScreenMonitor right = monitor_named(screen, "RI:GHT");
  const auto capture = [&] { return on_test_clock.capture(right); };
  EXPECT_FALSE(capture().unchanged);
  const ScreenImage again = capture();
  EXPECT_TRUE(again.unchanged);
  expect_pixel(again, 80, 60, red);
  EXPECT_EQ(capturer.screen_reads(), 1u);

  // Drawn on the root window, then on a window of another client over it.
  fill(server, 320, 0, 160, 120, green);
  const ScreenImage drawn = capture();
  EXPECT_FALSE(drawn.unchanged);
  expect_pixel(drawn, 80, 60, green);
  auto client = X11Display::open(server.display_name());
  ASSERT_TRUE(client) << client.error();
  Display* display = client->get();
  const Window window = XCreateSimpleWindow(display, client->root(), 480, 120, 100, 100, 0, 0, 0);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
  XMapWindow(display, window);
  paint(display, window, 0, 0, 100, 100, red);
  expect_pixel(capture(), 200, 160, red);
  EXPECT_EQ(capturer.screen_reads(), 3u);
}

TEST_F(X11CaptureTest, AChangeTheServerDoesNotReportIsReadWithinASecond) {
  CapturerOnTestClock on_test_clock(server, /*lose_drawing_reports=*/true);
  ASSERT_TRUE(on_test_clock.capturer);
  X11ScreenSource screen(server.display_name());
  const ScreenMonitor right = monitor_named(screen, "RI:GHT");
  const auto capture = [&] { return on_test_clock.capture(right); };
  const auto reads = [&] { return on_test_clock.capturer->screen_reads(); };
  EXPECT_FALSE(capture().unchanged);

  fill(server, 320, 0, 160, 120, green);
  on_test_clock.now += full_read_interval - 1ms;
  const ScreenImage stale = capture();
  EXPECT_TRUE(stale.unchanged);
  expect_pixel(stale, 80, 60, red);
  EXPECT_EQ(reads(), 1u);

  on_test_clock.now += 1ms;
  const ScreenImage read = capture();
  EXPECT_FALSE(read.unchanged) << "read again, for the picture comparison to decide";
  expect_pixel(read, 80, 60, green);
  EXPECT_EQ(reads(), 2u);
  // The interval counts from that read.
  on_test_clock.now += full_read_interval - 1ms;
  EXPECT_TRUE(capture().unchanged);
  on_test_clock.now += 1ms;
  EXPECT_FALSE(capture().unchanged);
  EXPECT_EQ(reads(), 3u);
}

class X11CaptureWithoutSharedMemoryTest : public X11CaptureTest {
  bool shared_memory() const override { return false; }
};

TEST_F(X11CaptureWithoutSharedMemoryTest, FallsBackToPlainImageRequests) {
  auto capturer = X11ScreenCapturer::open(server.display_name());
  ASSERT_TRUE(capturer) << capturer.error();
  EXPECT_FALSE((*capturer)->uses_shared_memory());

  X11ScreenSource screen(server.display_name());
  DesktopState state;
  ASSERT_TRUE(start_capture(state, screen, "RI_GHT:320:0", 30));
  std::optional<CaptureFrame> frame;
  ASSERT_TRUE(eventually([&] { return (frame = take_latest_frame(state)).has_value(); }));
  const auto image = decode_jpeg_data_url(frame->data_url);
  ASSERT_TRUE(image) << image.error();
  expect_right_monitor(*image);
}

class X11CaptureWithoutDrawingReportsTest : public X11CaptureTest {
  bool drawing_reports() const override { return false; }
};

TEST_F(X11CaptureWithoutDrawingReportsTest, EveryCaptureReadsTheScreen) {
  CapturerOnTestClock on_test_clock(server);
  ASSERT_TRUE(on_test_clock.capturer);
  EXPECT_FALSE(on_test_clock.capturer->uses_drawing_reports());
  X11ScreenSource screen(server.display_name());
  const ScreenMonitor right = monitor_named(screen, "RI:GHT");
  EXPECT_FALSE(on_test_clock.capture(right).unchanged);
  EXPECT_FALSE(on_test_clock.capture(right).unchanged);
  fill(server, 320, 0, 160, 120, green);
  const ScreenImage drawn = on_test_clock.capture(right);
  EXPECT_FALSE(drawn.unchanged);
  expect_pixel(drawn, 80, 60, green);
  EXPECT_EQ(on_test_clock.capturer->screen_reads(), 3u);
}

TEST(XftDpiTest, ScaleFactorComesFromTheDpiResource) {
  const std::vector<std::pair<std::string, float>> cases{
      {"", 1.0f},
      {"Xft.dpi:\t96\n", 1.0f},
      {"Xcursor.size:\t24\nXft.dpi:\t144\n", 1.5f},
      {"Xft.dpi: 120", 1.25f},
      {"Xft.dpi:\tlarge\n", 1.0f},
      {"Xft.dpi:\t0\n", 1.0f},
      {"MyXft.dpi:\t192\n", 1.0f}};
  for (const auto& [resources, scale] : cases) EXPECT_EQ(scale_factor_from_resources(resources), scale) << resources;
}

}  // namespace
}  // namespace brenvoly
