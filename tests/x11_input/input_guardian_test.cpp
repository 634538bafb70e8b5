// The guardian of injected input, on a private X server: the app dies holding keys and buttons
// (SIGKILL, so none of its own code runs) and the server holds none of them afterwards, each
// key's auto-repeat as it was before the app pressed it; what the app had released, and what the
// user holds, is left alone. Neither a guardian that stops reading nor the loss of the app's own
// X connection breaks that.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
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

// The processes `parent` started (from its main thread, as the app's sink does).
std::vector<pid_t> children_of(pid_t parent) {
  std::ifstream file("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; file >> child;) children.push_back(child);
  return children;
}

// The state letter of /proc/PID/stat (R, S, T, Z...); none once the process is reaped.
std::optional<char> process_state(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(file, stat)) return std::nullopt;
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return std::nullopt;
  return stat[name_end + 2];
}

// What the app tells the test after each batch of records.
struct AppReport {
  std::uint32_t failures = 0;  // records the sink did not inject
  unsigned long connection_resource = 0;  // of the sink's own X connection
};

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
    // A guardian left stopped by a failed test would never end.
    if (stopped_guardian > 0) kill(stopped_guardian, SIGCONT);
    for (const int end : {to_app, from_app}) {
      if (end >= 0) close(end);
    }
  }

  // The app in a child process, with its guardian: injects the first batch at once and each
  // later one when `app_injects_next_batch` asks, and waits to be killed.
  void start_app(const std::vector<std::vector<InputRecord>>& batches) {
    int go[2];
    int reports[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(reports), 0);
    app = fork();
    ASSERT_GE(app, 0);
    if (app == 0) {
      close(go[1]);
      close(reports[0]);
      XTestInputSink sink(server.display_name(), INPUT_GUARDIAN_PROGRAM);
      for (std::size_t batch = 0; batch < batches.size(); ++batch) {
        char next = 0;
        if (batch > 0 && read(go[0], &next, 1) != 1) _exit(1);
        AppReport report;
        for (const auto& record : batches[batch]) {
          if (!sink.inject(record)) ++report.failures;
        }
        report.connection_resource = sink.connection_resource_for_tests();
        (void)!write(reports[1], &report, sizeof report);
      }
      for (;;) pause();
    }
    close(go[0]);
    close(reports[1]);
    to_app = go[1];
    from_app = reports[0];
    const auto report = app_report();
    ASSERT_TRUE(report) << "the app did not report";
    ASSERT_EQ(report->failures, 0u) << "the app could not inject";
    app_connection = report->connection_resource;
  }

  // The app's report on the next batch; none when it does not come within `patience`.
  std::optional<AppReport> app_injects_next_batch() {
    const char next = 1;
    if (write(to_app, &next, 1) != 1) return std::nullopt;
    return app_report();
  }

  std::optional<AppReport> app_report() {
    pollfd readable{.fd = from_app, .events = POLLIN, .revents = 0};
    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(patience);
    if (poll(&readable, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
    AppReport report;
    if (read(from_app, &report, sizeof report) != sizeof report) return std::nullopt;
    return report;
  }

  void kill_app() {
    ASSERT_EQ(kill(app, SIGKILL), 0);
    ASSERT_EQ(waitpid(app, nullptr, 0), app);
    app = 0;
  }

  // Kills the app and checks that its guardian let go of every button and of `keys`. The buttons
  // go last, in the same request stream as the keys and their auto-repeat.
  void kill_app_expecting_released(std::initializer_list<unsigned long> keys) {
    kill_app();
    EXPECT_TRUE(eventually([&] { return recorder->buttons_down() == 0; }));
    for (const unsigned long keysym : keys) EXPECT_FALSE(recorder->key_is_down(keysym)) << keysym;
  }

  // The user holds A and the left button while the app, still holding the middle button, is
  // killed: the guardian lets go of the app's button and leaves the user's key and button alone.
  void kill_app_while_the_user_holds_a_key_and_a_button() {
    user_key(XK_a, true);
    user_button(1, true);
    kill_app();
    EXPECT_TRUE(eventually([&] { return (recorder->buttons_down() & middle_button_mask) == 0; }));
    EXPECT_TRUE(recorder->key_is_down(XK_a));
    EXPECT_EQ(recorder->buttons_down(), left_button_mask);
    user_key(XK_a, false);
    user_button(1, false);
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
  int to_app = -1;
  int from_app = -1;
  unsigned long app_connection = 0;
  pid_t stopped_guardian = 0;
};

TEST_F(InputGuardianTest, AnAppKilledHoldingKeysAndButtonsLeavesNothingDown) {
  if (!server.running()) return;
  ASSERT_TRUE(recorder->key_auto_repeats(XK_a));
  // A key the user had made not to repeat: the app found it so, and leaves it so.
  user_auto_repeat_off(XK_q);
  start_app({{key(key_a, true), key(key_q, true), key(key_a, true), button(PointerButton::left, true),
              button(PointerButton::right, true)}});
  ASSERT_TRUE(recorder->key_is_down(XK_a));
  ASSERT_TRUE(recorder->key_is_down(XK_q));
  ASSERT_FALSE(recorder->key_auto_repeats(XK_a));
  ASSERT_NE(recorder->buttons_down(), 0u);

  kill_app_expecting_released({XK_a, XK_q});
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
  EXPECT_FALSE(recorder->key_auto_repeats(XK_q));
}

TEST_F(InputGuardianTest, WhatTheAppReleasedIsNotTouchedWhenItDies) {
  if (!server.running()) return;
  start_app({{key(key_a, true), key(key_a, false), button(PointerButton::left, true),
              button(PointerButton::left, false), button(PointerButton::middle, true)}});
  kill_app_while_the_user_holds_a_key_and_a_button();
}

TEST_F(InputGuardianTest, AGuardianThatStopsReadingIsReplacedWithoutHoldingUpInjection) {
  if (!server.running()) return;
  std::vector<InputRecord> typing;
  for (int i = 0; i < 2000; ++i) {
    typing.push_back(key(key_q, true));
    typing.push_back(key(key_q, false));
  }
  start_app({{key(key_a, true), button(PointerButton::left, true)}, typing});
  const auto guardians = children_of(app);
  ASSERT_EQ(guardians.size(), 1u);
  stopped_guardian = guardians.front();
  ASSERT_EQ(kill(stopped_guardian, SIGSTOP), 0);
  ASSERT_TRUE(eventually([&] { return process_state(stopped_guardian) == 'T'; }));

  // Far more messages than its socket takes: the app goes on without waiting for it.
  const auto report = app_injects_next_batch();
  ASSERT_TRUE(report) << "injection waits for the stopped guardian";
  EXPECT_EQ(report->failures, 0u);
  // Killed before it could see end of input, and reaped: it let go of nothing.
  kill(stopped_guardian, SIGCONT);
  EXPECT_TRUE(eventually([&] { return !process_state(stopped_guardian); }));
  EXPECT_TRUE(recorder->key_is_down(XK_a));
  EXPECT_EQ(recorder->buttons_down(), left_button_mask);
  const auto successors = children_of(app);
  ASSERT_EQ(successors.size(), 1u);
  EXPECT_NE(successors.front(), stopped_guardian);

  // The new guardian was told what the app still held.
  kill_app_expecting_released({XK_a, XK_q});
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_q));
}

TEST_F(InputGuardianTest, WhatWasHeldThroughALostConnectionIsReleasedOnTheNextOne) {
  if (!server.running()) return;
  ASSERT_TRUE(recorder->key_auto_repeats(XK_a));
  start_app({{key(key_a, true), button(PointerButton::left, true)},
             {PointerMotion{100, 100}, PointerMotion{200, 200}, button(PointerButton::middle, true)}});
  ASSERT_NE(app_connection, 0u);
  // The app's own connection ends while the server goes on; what it held stays down.
  XKillClient(user->get(), app_connection);
  XSync(user->get(), False);
  ASSERT_TRUE(recorder->key_is_down(XK_a));
  ASSERT_EQ(recorder->buttons_down(), left_button_mask);

  const auto report = app_injects_next_batch();
  ASSERT_TRUE(report) << "the app did not report";
  // The first request finds the connection gone; the next one opens another.
  EXPECT_LE(report->failures, 1u);
  EXPECT_FALSE(recorder->key_is_down(XK_a));
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
  EXPECT_EQ(recorder->buttons_down(), middle_button_mask);

  // The guardian heard that they were let go: what the user now holds stays held.
  kill_app_while_the_user_holds_a_key_and_a_button();
  EXPECT_TRUE(recorder->key_auto_repeats(XK_a));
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
