#include "lib/session_page_loss.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "control/input_state.h"
#include "lib/window_event.h"
#include "platform/memory/recording_app.h"
#include "signaling/signaling_testing.h"
#include "support/awaited_command.h"
#include "support/patience.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using nlohmann::json;
using Call = RecordingWindow::Call;

struct LostPageCase {
  std::string name;
  std::string window;
  // The role of the live session; its host side holds a key when it is "host".
  std::string live_role;
  bool torn_down;
  bool closes;
  bool reveals_main;
};

TEST(SessionPageLossTest, TheBackEndEndsTheSessionOfALostSessionPage) {
  const std::vector<LostPageCase> cases{
      {"the host's indicator, its session live", "host-session-indicator", "host", true, true, false},
      {"the controller's window, its session live", "controller-session", "controller", true, true, true},
      {"the controller's window while this computer hosts", "controller-session", "host", false, true, true},
      {"the host's indicator while this computer controls", "host-session-indicator", "controller", false, true, false},
      {"the main window", "main", "host", false, false, false},
  };
  for (const LostPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedUserFolders folders;
    RecordingApp app;
    const auto main_window = app.add_window("main");
    FakeSignalingPump pump =
        bind_test_signaling_session(app.states().signaling, "s-1", c.live_role, {"screen_view", "remote_input"});
    if (c.live_role == "host") {
      call_resolved(app, "desktop_control_input",
                    {{"sessionId", "s-1"}, {"event", {{"kind", "key"}, {"code", "KeyA"}, {"down", true}}}});
    }
    const auto pressed_keys = [&] {
      std::lock_guard lock(app.states().input.mutex);
      return app.states().input.pressed_keys.size();
    };

    WindowEvent event(c.window, WindowEventKind::page_lost);
    on_session_window_event(app, event);

    EXPECT_EQ(event.close_wanted(), c.closes);
    const std::vector<Call> revealed{Call::show, Call::unminimize, Call::set_focus};
    EXPECT_EQ(main_window->calls(), c.reveals_main ? revealed : std::vector<Call>());
    if (c.torn_down) {
      EXPECT_TRUE(eventually([&] { return pump.stop_requested() && pressed_keys() == 0; }));
    } else {
      // The other role's session, and what it holds, go on.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_FALSE(pump.stop_requested());
      EXPECT_EQ(pressed_keys(), c.live_role == "host" ? 1u : 0u);
    }
  }
}

TEST(SessionPageLossTest, OtherEventsOfASessionWindowChangeNothing) {
  RecordingApp app;
  FakeSignalingPump pump = bind_test_signaling_session(app.states().signaling, "s-1", "host", {"screen_view"});
  for (const WindowEventKind kind : {WindowEventKind::close_requested, WindowEventKind::other}) {
    WindowEvent event("host-session-indicator", kind);
    on_session_window_event(app, event);
    EXPECT_FALSE(event.close_wanted());
    EXPECT_FALSE(event.close_prevented());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(pump.stop_requested());
}

}  // namespace
}  // namespace brenvoly
