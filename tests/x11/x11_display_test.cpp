#include "platform/x11/x11_display.h"

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/xvfb_server.h"

// After GoogleTest: Xlib's macros would break its declarations.
#include <X11/Xlib.h>

namespace brenvoly {
namespace {

TEST(X11DisplayTest, NamesTheDisplayItCouldNotOpen) {
  const auto display = X11Display::open(":65000");
  ASSERT_FALSE(display);
  EXPECT_EQ(display.error(), "cannot open X display \":65000\"");
}

class LiveX11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { server_ = XvfbServer::start_or_skip({.width = 320, .height = 200}); }

  XvfbServer server_;
};

TEST_F(LiveX11DisplayTest, ProtocolErrorsBecomeValuesAndTheConnectionStaysUsable) {
  auto display = X11Display::open(server_.display_name());
  ASSERT_TRUE(display) << display.error();
  {
    X11ErrorTrap trap(*display);
    XMapWindow(display->get(), 0x7fffff);  // no such window
    const auto synced = trap.sync();
    ASSERT_FALSE(synced);
    EXPECT_TRUE(synced.error().starts_with("BadWindow")) << synced.error();
    // The error was reported once; the connection still answers.
    EXPECT_TRUE(trap.sync());
    EXPECT_NE(XInternAtom(display->get(), "BRENVOLY_PROBE", False), static_cast<Atom>(None));
  }
  // An error nobody traps on one of our connections is dropped instead of ending the process.
  XMapWindow(display->get(), 0x7fffff);
  XSync(display->get(), False);
  EXPECT_FALSE(display->lost());
}

TEST_F(LiveX11DisplayTest, NestedTrapsReportToTheInnermost) {
  auto display = X11Display::open(server_.display_name());
  ASSERT_TRUE(display) << display.error();
  X11ErrorTrap outer(*display);
  {
    X11ErrorTrap inner(*display);
    XMapWindow(display->get(), 0x7fffff);
    EXPECT_FALSE(inner.sync());
  }
  EXPECT_TRUE(outer.sync());
}

TEST_F(LiveX11DisplayTest, ALostServerIsReportedInsteadOfEndingTheProcess) {
  auto display = X11Display::open(server_.display_name());
  ASSERT_TRUE(display) << display.error();
  server_.stop();
  X11ErrorTrap trap(*display);
  XInternAtom(display->get(), "BRENVOLY_AFTER_LOSS", False);
  const auto synced = trap.sync();
  ASSERT_FALSE(synced);
  EXPECT_EQ(synced.error(), "the X server connection was lost");
  EXPECT_TRUE(display->lost());
}

TEST_F(LiveX11DisplayTest, OpensFromTheEnvironmentWhenNoNameIsGiven) {
  ScopedEnv env;
  env.set("DISPLAY", server_.display_name());
  const auto display = X11Display::open();
  ASSERT_TRUE(display) << display.error();
  EXPECT_EQ(DisplayString(display->get()), server_.display_name());
}

}  // namespace
}  // namespace brenvoly
