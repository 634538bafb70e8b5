// The guardian of injected input, on a private X server: the app dies holding keys and buttons
// (SIGKILL, so none of its own code runs) and the server holds none of them afterwards, each
// key's auto-repeat as it was before the app pressed it; what the app had released, and what the
// user holds, is left alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/x11/xtest_input_sink.h"
#include "support/patience.h"
#include "support/xvfb_server.h"
#include "x11_input/x_event_recorder.h"

// Last: Xlib's macros (None, Bool) break GoogleTest's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace brenvoly {
namespace {

constexpr std::uint16_t key_a = 'A';
constexpr std::uint16_t key_q = 'Q';
constexpr unsigned int left_button_mask = 1U << 8;  // Button1Mask
constexpr unsigned int middle_button_mask = 1U << 9;

KeyChange key(std::uint16_t virtual_key, bool down) { return {virtual_key, down}; }
ButtonChange button(PointerButton which, bool down) { return {which, down}; }

class InputGuardianTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = XvfbServer::start_or_skip({});
    if (!server.running()) return;
    recorder.emplace(server.display_name());
    auto opened = X11Display::open(server.display_name());
    ASSERT_TRUE(opened) << opened.error();
    user.emplace(std::move(*opened));
  }

  void TearDown() override {
    if (app > 0) {
      kill(app, SIGKILL);
      waitpid(app, nullptr, 0);
    }
  }

  // The app in a child process, with its guardian: injects `records` and waits to be killed.
  void start_app(const std::vector<InputRecord>& records) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    app = fork();
    ASSERT_GE(app, 0);
    if (app == 0) {
      close(ready[0]);
      XTestInputSink sink(server.display_name(), INPUT_GUARDIAN_PROGRAM);
      char injected = 1;
      for (const auto& record : records) {
        if (!sink.inject(record)) injected = 0;
      }
      (void)!write(ready[1], &injected, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char injected = 0;
    ASSERT_EQ(read(ready[0], &injected, 1), 1);
    close(ready[0]);
    ASSERT_EQ(injected, 1) << "the app could not inject";
  }

  void kill_app() {
    ASSERT_EQ(kill(app, SIGKILL), 0);
    ASSERT_EQ(waitpid(app, nullptr, 0), app);
    app = 0;
  }

  // The user's own keyboard, through XTest on a connection of the test's.
  void user_key(unsigned long keysym, bool down) {
    Display* x = user->get();
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), down ? True : False, CurrentTime);
    XSync(x, False);
  }
  void user_button(unsigned int number, bool down) {
    XTestFakeButtonEvent(user->get(), number, down ? True : False, CurrentTime);
    XSync(user->get(), False);
  }
  void user_auto_repeat_off(unsigned long keysym) {
    Display* x = user->get();
    XKeyboardControl control{};
    control.key = XKeysymToKeycode(x, keysym);
    control.auto_repeat_mode = AutoRepeatModeOff;
    XChangeKeyboardControl(x, KBKey | KBAutoRepeatMode, &control);
    XSync(x, False);
  }

  XvfbServer server;
  std::optional<XEventRecorder> recorder;
  std::optional<X11Display> user;
  pid_t app = 0;
};

TEST_F(InputGuardianTest, AnAppKilledHoldingKeysAndButtonsLeavesNothingDown) {
  if (!server.running()) return;
  ASSERT_TRUE(recorder->key_auto_repeats(XK_a));
  // A key the user had made not to repeat: the app found it so, and leaves it so.
  user_auto_repeat_off(XK_q);
  start_app({key(key_a, true), key(key_q, true), key(key_a, true), button(PointerButton::left, true),
             button(PointerButton::right, true)});
  ASSERT_TRUE(recorder->key_is_down(XK_a));
  ASSERT_TRUE(recorder->key_is_down(XK_q));
  ASSERT_FALSE(recorder->key_auto_repeats(XK_a));
  ASSERT_NE(recorder->buttons_down(), 0u);

  kill_app();
  // The buttons go last, in the same request stream as the keys and their auto-repeat.
  EXPECT_TRUE(eventually([&] { return recorder->buttons_down() == 0; }));
  EXPECT_FALSE(recorder->key_is_down(XK_a));
  EXPECT_FALSE(recorder->key_is_down(XK_q));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
  EXPECT_FALSE(recorder->key_auto_repeats(XK_q));
}

TEST_F(InputGuardianTest, WhatTheAppReleasedIsNotTouchedWhenItDies) {
  if (!server.running()) return;
  start_app({key(key_a, true), key(key_a, false), button(PointerButton::left, true),
             button(PointerButton::left, false), button(PointerButton::middle, true)});
  // The user now holds the same key and button themselves.
  user_key(XK_a, true);
  user_button(1, true);

  kill_app();
  // The middle button was still the app's: once it is up, the guardian has done its work.
  EXPECT_TRUE(eventually([&] { return (recorder->buttons_down() & middle_button_mask) == 0; }));
  EXPECT_TRUE(recorder->key_is_down(XK_a));
  EXPECT_EQ(recorder->buttons_down(), left_button_mask);
  user_key(XK_a, false);
  user_button(1, false);
}

TEST_F(InputGuardianTest, InjectionGoesOnWhenTheGuardianCannotStart) {
  if (!server.running()) return;
  XTestInputSink sink(server.display_name(), "/nonexistent/brenvoly-input-guardian");
  ASSERT_TRUE(sink.inject(key(key_a, true)));
  EXPECT_TRUE(recorder->key_is_down(XK_a));
  ASSERT_TRUE(sink.inject(key(key_a, false)));
  EXPECT_FALSE(recorder->key_is_down(XK_a));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
}

}  // namespace
}  // namespace brenvoly
