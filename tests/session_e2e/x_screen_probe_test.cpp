// The screen probe under a private X server, driven through its standard streams as the
// session test drives it; pixels read back from the server, input injected with XTest.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/x11/x11_display.h"
#include "session_e2e/probe_process.h"
#include "support/patience.h"
#include "support/xvfb_server.h"

// After GoogleTest: Xlib's macros would break its declarations.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace brenvoly {
namespace {

using Json = nlohmann::json;
using Rgb = std::array<int, 3>;

constexpr Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
constexpr Rgb yellow{255, 255, 0}, cyan{0, 255, 255}, magenta{255, 0, 255}, black{0, 0, 0};
constexpr Rgb grey{128, 128, 128};

std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

Rgb pixel_at(const X11Display& display, int x, int y) {
  XImage* image = XGetImage(display.get(), display.root(), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {-1, -1, -1};
  const unsigned long pixel = XGetPixel(image, 0, 0);
  const auto channel = [pixel](unsigned long mask) { return static_cast<int>((pixel & mask) >> std::countr_zero(mask)); };
  const Rgb colour{channel(image->red_mask), channel(image->green_mask), channel(image->blue_mask)};
  XDestroyImage(image);
  return colour;
}

// Where the code strip's square `i` (0 = most significant bit) starts.
int square_left(int i) { return 64 + 32 * i; }
constexpr int square_top = 160;

X11Display open_display(const XvfbServer& server) {
  auto display = X11Display::open(server.display_name());
  if (!display) throw std::runtime_error(display.error());
  return std::move(*display);
}

class ScreenProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = XvfbServer::start_or_skip({.width = 1280, .height = 800});
    if (!server.running()) return;
    display.emplace(open_display(server));
    probe.emplace(server.display_name());
    const auto ready = probe->next_line();
    ASSERT_TRUE(ready) << ready.error();
    ASSERT_EQ(*ready, (Json{{"ready", true}, {"width", 1280}, {"height", 800}}));
  }

  // Sends one command and gives its answer.
  Json answer(const std::string& command) {
    probe->write(command + "\n");
    auto line = probe->next_line();
    EXPECT_TRUE(line) << command << ": " << line.error();
    return line ? *line : Json();
  }

  void expect_code_shown(std::uint16_t code) {
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE("square " + std::to_string(i));
      const Rgb expected = (code >> (15 - i)) & 1 ? white : black;
      EXPECT_EQ(pixel_at(*display, square_left(i), square_top), expected);
      EXPECT_EQ(pixel_at(*display, square_left(i) + 31, square_top + 31), expected);
    }
  }

  XvfbServer server;
  std::optional<X11Display> display;
  std::optional<ProbeProcess> probe;
};

TEST_F(ScreenProbeTest, ShowsTheGridAndTheCodesItIsSentAndOutlivesBadCommands) {
  // Every cell at its four corner pixels, which pins the edges.
  const std::array<Rgb, 8> cells{red, green, blue, white, yellow, cyan, magenta, black};
  for (int i = 0; i < 8; ++i) {
    const int left = i % 4 * 320, top = i / 4 * 400;
    SCOPED_TRACE("cell " + std::to_string(i));
    for (const auto& [x, y] : {std::pair{left, top}, {left + 319, top}, {left, top + 399}, {left + 319, top + 399}}) {
      EXPECT_EQ(pixel_at(*display, x, y), cells[i]) << x << "," << y;
    }
  }

  // The strip: a grey band 16 pixels around the squares, all black at first.
  EXPECT_EQ(pixel_at(*display, 48, 144), grey);
  EXPECT_EQ(pixel_at(*display, 591, 207), grey);
  EXPECT_EQ(pixel_at(*display, 47, 144), red);
  EXPECT_EQ(pixel_at(*display, 592, 207), green);
  EXPECT_EQ(pixel_at(*display, 48, 143), red);
  EXPECT_EQ(pixel_at(*display, 591, 208), green);
  expect_code_shown(0);

  const std::int64_t before = monotonic_ns();
  const Json drawn = answer("code 0xA5A5");
  const std::int64_t after = monotonic_ns();
  ASSERT_EQ(drawn.value("drawn", -1), 0xA5A5) << drawn;
  EXPECT_GE(drawn.value("t", std::int64_t{0}), before);  // the same clock as ours
  EXPECT_LE(drawn.value("t", std::int64_t{0}), after);
  expect_code_shown(0xA5A5);
  EXPECT_EQ(pixel_at(*display, 63, 176), grey);
  EXPECT_EQ(pixel_at(*display, 576, 176), grey);

  // Each line is on its own: a bad one is answered and the next still works.
  const std::vector<std::string> bad_lines{"",          "dance",       "code",     "code 65536",
                                           "code -1",   "code 0x",     "code 12abc", "code 1 2",
                                           "raise now", "quit please", "held keys", "released now", "\xff\xfe", "code \xc3",
                                           "scene",     "scene 65536", "scene 0x1 x",
                                           std::string(2000, 'x')};
  for (const auto& line : bad_lines) {
    SCOPED_TRACE(line.substr(0, 20));
    const Json reply = answer(line);
    ASSERT_TRUE(reply.contains("error")) << reply;
    EXPECT_FALSE(reply["error"].get<std::string>().empty());
  }
  const Json one = answer("  code 1\r");
  EXPECT_EQ(one.value("drawn", -1), 1) << one;
  expect_code_shown(1);

  EXPECT_EQ(answer("pattern"), (Json{{"painted", true}}));
  expect_code_shown(0);
  EXPECT_EQ(pixel_at(*display, 0, 0), red);
}

// The whole screen, a row of pixel values after another.
std::vector<unsigned long> screen_pixels(const X11Display& display, int width, int height) {
  XImage* image = XGetImage(display.get(), display.root(), 0, 0, width, height, AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  if (image == nullptr) return pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return pixels;
}

TEST_F(ScreenProbeTest, EachSceneRepaintsEveryRowOfTheScreenAndKeepsTheStrip) {
  constexpr int width = 1280, height = 800;
  std::vector<std::vector<unsigned long>> shown;
  for (const int number : {1, 2, 0xFFFF}) {
    SCOPED_TRACE("scene " + std::to_string(number));
    const Json reply = answer("scene " + std::to_string(number));
    ASSERT_EQ(reply.value("scene", -1), number) << reply;
    EXPECT_GT(reply.value("t", std::int64_t{0}), 0);
    expect_code_shown(static_cast<std::uint16_t>(number));
    shown.push_back(screen_pixels(*display, width, height));
    ASSERT_EQ(shown.back().size(), std::size_t{width} * height);
  }
  // Busy: far more colours than the cells have.
  std::vector<unsigned long> colours(shown[0]);
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 200);
  // Every row changes from one scene to the next, the strip's rows included (beside it).
  for (std::size_t next = 1; next < shown.size(); ++next) {
    int unchanged_rows = 0;
    for (int y = 0; y < height; ++y) {
      const auto row = shown[next - 1].begin() + std::ptrdiff_t{y} * width;
      if (std::equal(row, row + width, shown[next].begin() + std::ptrdiff_t{y} * width)) ++unchanged_rows;
    }
    EXPECT_EQ(unchanged_rows, 0) << "between scene " << next - 1 << " and " << next;
  }

  // A covering window that goes away leaves the scene, not the cells; pattern brings them back.
  EXPECT_EQ(answer("raise"), (Json{{"raised", true}}));
  EXPECT_EQ(screen_pixels(*display, width, height), shown.back());
  EXPECT_EQ(answer("pattern"), (Json{{"painted", true}}));
  EXPECT_EQ(pixel_at(*display, 0, 0), red);
  expect_code_shown(0);
}

// The lines describing events, without their times, which must grow and fall in
// [after, now].
std::vector<Json> events_since(ProbeProcess& probe, std::int64_t after, std::size_t count) {
  std::vector<Json> events;
  std::int64_t last = after;
  while (events.size() < count) {
    auto line = probe.next_line();
    if (!line) {
      ADD_FAILURE() << line.error();
      break;
    }
    const std::int64_t t = line->value("t", std::int64_t{0});
    EXPECT_GE(t, last) << *line;
    last = t;
    line->erase("t");
    events.push_back(*line);
  }
  EXPECT_LE(last, monotonic_ns());
  return events;
}

Json key(const std::string& event, const std::string& keysym) { return {{"event", event}, {"keysym", keysym}}; }

void type_key(Display* x, KeySym keysym, bool down) {
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), down ? True : False, CurrentTime);
}

void set_auto_repeat(Display* x, KeySym keysym, bool on) {
  XKeyboardControl control{};
  control.key = XKeysymToKeycode(x, keysym);
  control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
  XChangeKeyboardControl(x, KBKey | KBAutoRepeatMode, &control);
}

TEST_F(ScreenProbeTest, ReportsInjectedInputAndComesBackOnTop) {
  Display* x = display->get();
  std::int64_t start = monotonic_ns();
  type_key(x, XK_Shift_L, true);
  type_key(x, XK_a, true);  // an "A", reported as its key's unshifted keysym
  type_key(x, XK_a, false);
  type_key(x, XK_Shift_L, false);
  XTestFakeMotionEvent(x, -1, 700, 500, CurrentTime);
  XTestFakeButtonEvent(x, 3, True, CurrentTime);
  XTestFakeButtonEvent(x, 3, False, CurrentTime);
  XSync(x, False);
  EXPECT_EQ(events_since(*probe, start, 7),
            (std::vector<Json>{key("key_press", "Shift_L"),
                               key("key_press", "a"),
                               key("key_release", "a"),
                               key("key_release", "Shift_L"),
                               {{"event", "motion"}, {"x", 700}, {"y", 500}},
                               {{"event", "button_press"}, {"button", 3}, {"x", 700}, {"y", 500}},
                               {{"event", "button_release"}, {"button", 3}, {"x", 700}, {"y", 500}}}));

  // Another window covers the screen and takes the focus, as the app's windows may.
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(x, DefaultScreen(x));
  const Window cover = XCreateWindow(x, display->root(), 0, 0, 1280, 800, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(x, cover);
  XSetInputFocus(x, cover, RevertToParent, CurrentTime);
  XSync(x, False);
  ASSERT_EQ(pixel_at(*display, 0, 0), black);

  EXPECT_EQ(answer("raise"), (Json{{"raised", true}}));
  EXPECT_EQ(pixel_at(*display, 0, 0), red);
  expect_code_shown(0);
  start = monotonic_ns();
  type_key(x, XK_b, true);
  type_key(x, XK_b, false);
  XSync(x, False);
  EXPECT_EQ(events_since(*probe, start, 2), (std::vector<Json>{key("key_press", "b"), key("key_release", "b")}));

  // A window over it that goes away leaves a hole, which the probe fills again.
  ASSERT_EQ(answer("code 0xFFFF").value("drawn", -1), 0xFFFF);
  XRaiseWindow(x, cover);
  XSync(x, False);
  ASSERT_EQ(pixel_at(*display, 0, 0), black);
  XDestroyWindow(x, cover);
  XSync(x, False);
  eventually([&] { return pixel_at(*display, 0, 0) == red; });
  EXPECT_EQ(pixel_at(*display, 0, 0), red);
  expect_code_shown(0xFFFF);
}

TEST_F(ScreenProbeTest, TellsWhatTheServerHoldsDownWhoeverPressedIt) {
  Display* x = display->get();
  const Json nothing{{"keys", Json::array()}, {"buttons", Json::array()}, {"repeat_off", Json::array()}};
  EXPECT_EQ(answer("held"), nothing);
  const std::int64_t start = monotonic_ns();
  type_key(x, XK_Shift_L, true);
  set_auto_repeat(x, XK_a, false);  // as an injector does while it holds a key
  type_key(x, XK_a, true);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XSync(x, False);
  events_since(*probe, start, 3);
  EXPECT_EQ(answer("held"), (Json{{"keys", {"a", "Shift_L"}}, {"buttons", {1}}, {"repeat_off", {"a"}}}));

  // The keys go first, the button a while later, the auto-repeat last: the watch times each.
  probe->write("released\n");
  const std::int64_t keys_let_go = monotonic_ns();
  type_key(x, XK_a, false);
  type_key(x, XK_Shift_L, false);
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::int64_t button_let_go = monotonic_ns();
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XSync(x, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::int64_t repeat_back = monotonic_ns();
  set_auto_repeat(x, XK_a, true);
  XSync(x, False);
  // The watch reads the server's state, so its answer may come before or after the three
  // release events reach the probe's window.
  std::optional<Json> released;
  int release_events = 0;
  while (!released || release_events < 3) {
    auto line = probe->next_line();
    ASSERT_TRUE(line) << line.error();
    if (line->contains("repeat_restored")) {
      released = *line;
    } else if (line->contains("event")) {
      ++release_events;
    }
  }
  const auto keys_released = released->value("keys_released", std::int64_t{0});
  const auto all_released = released->value("all_released", std::int64_t{0});
  const auto repeat_restored = released->value("repeat_restored", std::int64_t{0});
  EXPECT_GE(keys_released, keys_let_go);
  EXPECT_LT(keys_released, button_let_go);
  EXPECT_GE(all_released, button_let_go);
  EXPECT_LT(all_released, repeat_back);
  EXPECT_GE(repeat_restored, repeat_back);
  EXPECT_LE(repeat_restored, monotonic_ns());
  EXPECT_EQ(answer("held"), nothing);

  // Nothing held: the watch answers at once.
  const auto at_once = answer("released");
  EXPECT_EQ(at_once.value("keys_released", std::int64_t{0}), at_once.value("all_released", std::int64_t{-1}));
  EXPECT_EQ(at_once.value("all_released", std::int64_t{0}), at_once.value("repeat_restored", std::int64_t{-1}));
}

TEST(ScreenProbeEnd, EndsOnQuitOnEndOfInputAndWhenTheServerGoes) {
  struct EndCase {
    std::string name;
    std::function<void(ProbeProcess&, XvfbServer&)> end;  // and checks what it said before
    int status;
    std::string error;  // part of what it says on standard error
  };
  const std::vector<EndCase> cases{
      {"quit", [](ProbeProcess& probe, XvfbServer&) { probe.write("quit\nquit now\n"); }, 0, ""},
      {"end of input after a last line without its line feed",
       [](ProbeProcess& probe, XvfbServer&) {
         probe.write("code 3");
         probe.close_input();
         const auto drawn = probe.next_line();
         ASSERT_TRUE(drawn) << drawn.error();
         EXPECT_EQ(drawn->value("drawn", -1), 3) << *drawn;
       },
       0, ""},
      {"end of input", [](ProbeProcess& probe, XvfbServer&) { probe.close_input(); }, 0, ""},
      {"the X server goes away", [](ProbeProcess&, XvfbServer& server) { server.stop(); }, 1,
       "the X server connection was lost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XvfbServer server = XvfbServer::start_or_skip({.width = 640, .height = 480});
    if (!server.running()) return;
    ProbeProcess probe(server.display_name());
    const auto ready = probe.next_line();
    ASSERT_TRUE(ready) << ready.error();
    c.end(probe, server);
    EXPECT_EQ(probe.wait_for_exit(), c.status);
    EXPECT_FALSE(probe.next_line()) << "nothing more";
    EXPECT_NE(probe.error_output().find(c.error), std::string::npos) << probe.error_output();
  }
}

}  // namespace
}  // namespace brenvoly
