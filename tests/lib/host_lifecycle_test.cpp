#include "lib/host_lifecycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lib/build_config.h"
#include "lib/window_event.h"
#include "platform/memory/recording_app.h"
#include "settings/remote_settings.h"
#include "support/patience.h"
#include "support/runtime_diagnostic_records.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

using namespace std::chrono_literals;
using Call = RecordingWindow::Call;
using nlohmann::json;

RemoteSettings keep_running(bool value) {
  RemoteSettings settings;
  settings.keepRunningWhenClosed = value;
  return settings;
}

struct Record {
  std::string stage;
  json details;
  friend bool operator==(const Record&, const Record&) = default;
  friend void PrintTo(const Record& record, std::ostream* out) { *out << record.stage << ' ' << record.details.dump(); }
};

class HostLifecycleTest : public ::testing::Test {
 protected:
  ~HostLifecycleTest() override {
    // The delayed-exit thread, started together with the exit event, holds the app: let it
    // finish before the app goes away.
    if (!app.emitted().empty()) app.wait_for_exits(1, patience);
  }

  // The back end's records, which never carry a session id.
  static std::vector<Record> records() {
    std::vector<Record> records;
    for (const json& record : read_runtime_diagnostic_records()) {
      EXPECT_EQ(record.at("source"), "native");
      EXPECT_EQ(record.at("session_id"), nullptr);
      records.push_back({record.at("stage").get<std::string>(), record.at("details")});
    }
    return records;
  }

  void write_settings_file(const std::string& content) const {
    const auto folder = folders.config_home() / std::string(build::app_identifier);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "remote-settings.json") << content;
  }

  ScopedUserFolders folders;
  RecordingApp app;
  std::shared_ptr<RecordingWindow> main_window = app.add_window("main");
};

const Record exit_record{"host_lifecycle_explicit_exit_requested", {{"source", "window_close_setting"}}};
const Record background_record{"host_lifecycle_close_to_background", json::object()};

// ---- closing the main window ----

struct CloseCase {
  std::string name = {};
  bool exit_under_way = false;
  // None: no settings file.
  std::optional<std::string> settings_file = {};
  bool settings_folder_unknown = false;
  std::optional<std::string> hide_failure = {};
  bool tray_available = true;
  std::optional<std::string> minimize_failure = {};
  bool expect_prevented = true;
  std::vector<Call> expect_window_calls = {};
  std::vector<Record> expect_records = {};
  bool expect_exit = false;
  friend void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }
};

class CloseRequestOfMain : public HostLifecycleTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestOfMain, FollowsTheDecisionTable) {
  const CloseCase& c = GetParam();
  if (c.settings_file) write_settings_file(*c.settings_file);
  ScopedEnv env;
  if (c.settings_folder_unknown) env.unset("HOME").unset("XDG_CONFIG_HOME");
  if (c.hide_failure) main_window->fail(Call::hide, *c.hide_failure);
  if (c.minimize_failure) main_window->fail(Call::minimize, *c.minimize_failure);
  app.set_tray_available(c.tray_available);
  app.states().host_lifecycle.explicit_exit_requested = c.exit_under_way;

  WindowEvent close("main", WindowEventKind::close_requested);
  on_main_window_event(app, close);

  EXPECT_EQ(close.close_prevented(), c.expect_prevented);
  EXPECT_EQ(main_window->calls(), c.expect_window_calls);
  EXPECT_EQ(records(), c.expect_records);
  if (c.expect_exit) {
    EXPECT_EQ(app.emitted(), (std::vector<RecordingApp::Event>{{"host-lifecycle-exit", "null"}}));
    ASSERT_TRUE(app.wait_for_exits(1, patience));
    EXPECT_EQ(app.exit_codes(), std::vector<int>{0});
  } else {
    EXPECT_TRUE(app.emitted().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequestOfMain,
    ::testing::Values(
        CloseCase{.name = "ExitUnderWayLetsItClose",
                  .exit_under_way = true,
                  .settings_file = remote_settings_to_indented_json(keep_running(true)),
                  .expect_prevented = false},
        CloseCase{
            .name = "NoSettingsFileHides", .expect_window_calls = {Call::hide}, .expect_records = {background_record}},
        CloseCase{.name = "InvalidSettingsHide",
                  .settings_file = "{not json",
                  .expect_window_calls = {Call::hide},
                  .expect_records = {background_record}},
        CloseCase{.name = "UnknownSettingsFolderHides",
                  .settings_folder_unknown = true,
                  .expect_window_calls = {Call::hide},
                  .expect_records = {background_record}},
        CloseCase{.name = "KeepRunningHides",
                  .settings_file = remote_settings_to_indented_json(keep_running(true)),
                  .expect_window_calls = {Call::hide},
                  .expect_records = {background_record}},
        CloseCase{.name = "KeepRunningOffExits",
                  .settings_file = remote_settings_to_indented_json(keep_running(false)),
                  .expect_prevented = false,
                  .expect_records = {exit_record},
                  .expect_exit = true},
        CloseCase{.name = "FailedHideIsRecordedAndStaysOpen",
                  .hide_failure = "window is busy",
                  .expect_window_calls = {Call::hide},
                  .expect_records = {{"host_lifecycle_close_to_background_failed", {{"error", "window is busy"}}}}},
        CloseCase{.name = "WithoutATrayMinimizes",
                  .settings_file = remote_settings_to_indented_json(keep_running(true)),
                  .tray_available = false,
                  .expect_window_calls = {Call::minimize},
                  .expect_records = {{"host_lifecycle_close_minimized_without_tray", json::object()}}},
        CloseCase{.name = "WithoutATrayAFailedMinimizeIsRecorded",
                  .tray_available = false,
                  .minimize_failure = "window is busy",
                  .expect_window_calls = {Call::minimize},
                  .expect_records = {{"host_lifecycle_close_minimize_failed", {{"error", "window is busy"}}}}},
        CloseCase{.name = "WithoutATrayKeepRunningOffStillExits",
                  .settings_file = remote_settings_to_indented_json(keep_running(false)),
                  .tray_available = false,
                  .expect_prevented = false,
                  .expect_records = {exit_record},
                  .expect_exit = true}),
    [](const auto& info) { return info.param.name; });

TEST_F(HostLifecycleTest, OtherWindowsAndOtherEventsAreNotHandled) {
  auto overlay = app.add_window("host-request-overlay");
  for (WindowEvent event :
       {WindowEvent("host-request-overlay", WindowEventKind::close_requested),
        WindowEvent("Main", WindowEventKind::close_requested), WindowEvent("main", WindowEventKind::other)}) {
    on_main_window_event(app, event);
    EXPECT_FALSE(event.close_prevented()) << event.window_label();
  }
  EXPECT_TRUE(main_window->calls().empty());
  EXPECT_TRUE(overlay->calls().empty());
  EXPECT_TRUE(records().empty());
}

// ---- explicit exit ----

TEST_F(HostLifecycleTest, ExplicitExitHappensOnceAndStopsPolling) {
  EXPECT_TRUE(host_lifecycle_polling_allowed(app.states().host_lifecycle));

  request_explicit_exit(app, tray_menu_source);
  request_explicit_exit(app, tray_menu_source);
  request_explicit_exit(app, window_close_setting_source);

  EXPECT_FALSE(host_lifecycle_polling_allowed(app.states().host_lifecycle));
  EXPECT_EQ(records(), (std::vector<Record>{{"host_lifecycle_explicit_exit_requested", {{"source", "tray_menu"}}}}));
  EXPECT_EQ(app.emitted(), (std::vector<RecordingApp::Event>{{"host-lifecycle-exit", "null"}}));
  ASSERT_TRUE(app.wait_for_exits(1, patience));
  // A second exit thread would have ended its wait together with the first.
  EXPECT_FALSE(app.wait_for_exits(2, 500ms));
  EXPECT_EQ(app.exit_codes(), std::vector<int>{0});
}

TEST_F(HostLifecycleTest, ExitGoesAheadWhenTheFrontEndCannotBeTold) {
  app.fail_emit("no window listens");
  request_explicit_exit(app, tray_menu_source);
  EXPECT_TRUE(app.wait_for_exits(1, patience));
}

TEST_F(HostLifecycleTest, ExplicitExitReleasesHeldInputBeforeItEnds) {
  InputState& input = app.states().input;
  {
    std::lock_guard lock(input.mutex);
    input.pressed_keys = {{0x10, {}}, {0x41, {}}};
    input.pressed_buttons = {"left"};
  }

  request_explicit_exit(app, tray_menu_source);

  {
    std::lock_guard lock(input.mutex);
    EXPECT_TRUE(input.pressed_keys.empty());
    EXPECT_TRUE(input.pressed_buttons.empty());
  }
  EXPECT_TRUE(app.wait_for_exits(1, patience));
}

TEST_F(HostLifecycleTest, CloseAfterAnExplicitExitClosesWithoutARecord) {
  write_settings_file(remote_settings_to_indented_json(keep_running(true)));
  request_explicit_exit(app, tray_menu_source);

  WindowEvent close("main", WindowEventKind::close_requested);
  on_main_window_event(app, close);

  EXPECT_FALSE(close.close_prevented());
  EXPECT_TRUE(main_window->calls().empty());
  EXPECT_EQ(records().size(), 1u);
}

// ---- second launch and reveal ----

struct SecondLaunchCase {
  std::string name;
  std::vector<std::string> arguments;
  bool background_requested;
  friend void PrintTo(const SecondLaunchCase& c, std::ostream* out) { *out << c.name; }
};

class SecondLaunch : public HostLifecycleTest, public ::testing::WithParamInterface<SecondLaunchCase> {};

TEST_P(SecondLaunch, RevealsMainUnlessStartedInTheBackground) {
  const SecondLaunchCase& c = GetParam();
  on_second_instance(app, c.arguments);

  std::vector<Record> expected{
      {"host_lifecycle_second_instance_redirected", {{"background_requested", c.background_requested}}}};
  std::vector<Call> expected_calls;
  if (!c.background_requested) {
    expected.push_back({"host_lifecycle_main_window_revealed",
                        {{"source", "second_instance"},
                         {"show_succeeded", true},
                         {"unminimize_succeeded", true},
                         {"focus_succeeded", true}}});
    expected_calls = {Call::show, Call::unminimize, Call::set_focus};
  }
  EXPECT_EQ(records(), expected);
  EXPECT_EQ(main_window->calls(), expected_calls);
  EXPECT_EQ(has_host_background_argument(c.arguments), c.background_requested);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, SecondLaunch,
    ::testing::Values(SecondLaunchCase{"PlainLaunch", {"/usr/bin/brenvoly-remote"}, false},
                      SecondLaunchCase{"NoArgumentsAtAll", {}, false},
                      SecondLaunchCase{"BackgroundArgument", {"/usr/bin/brenvoly-remote", "--host-background"}, true},
                      SecondLaunchCase{
                          "BackgroundArgumentAmongOthers", {"/usr/bin/x", "-v", "--host-background", "y"}, true},
                      SecondLaunchCase{"ExecutablePathCountsToo", {"--host-background"}, true},
                      SecondLaunchCase{"OtherLetterCase", {"/usr/bin/x", "--Host-Background"}, false},
                      SecondLaunchCase{"ValueAfterEqualsSign", {"/usr/bin/x", "--host-background=1"}, false},
                      SecondLaunchCase{"TrailingBlank", {"/usr/bin/x", "--host-background "}, false},
                      SecondLaunchCase{"OnlyAPrefix", {"/usr/bin/x", "--host-back"}, false}),
    [](const auto& info) { return info.param.name; });

struct RevealCase {
  std::string name;
  std::vector<Call> failing;
  bool show_succeeded;
  bool unminimize_succeeded;
  bool focus_succeeded;
  friend void PrintTo(const RevealCase& c, std::ostream* out) { *out << c.name; }
};

class RevealWithFailures : public HostLifecycleTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(RevealWithFailures, TriesEveryStepAndRecordsEachOutcome) {
  const RevealCase& c = GetParam();
  for (Call call : c.failing) main_window->fail(call, "refused");

  reveal_main_window(app, tray_menu_source);

  EXPECT_EQ(main_window->calls(), (std::vector<Call>{Call::show, Call::unminimize, Call::set_focus}));
  EXPECT_EQ(records(), (std::vector<Record>{{"host_lifecycle_main_window_revealed",
                                             {{"source", "tray_menu"},
                                              {"show_succeeded", c.show_succeeded},
                                              {"unminimize_succeeded", c.unminimize_succeeded},
                                              {"focus_succeeded", c.focus_succeeded}}}}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RevealWithFailures,
    ::testing::Values(RevealCase{"ShowFails", {Call::show}, false, true, true},
                      RevealCase{"UnminimizeFails", {Call::unminimize}, true, false, true},
                      RevealCase{"FocusFails", {Call::set_focus}, true, true, false},
                      RevealCase{"AllFail", {Call::show, Call::unminimize, Call::set_focus}, false, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(HostLifecycleWithoutMainWindow, RevealRecordsTheMissingWindowOnly) {
  ScopedUserFolders folders;
  RecordingApp app;
  auto other = app.add_window("controller-session");

  on_second_instance(app, std::vector<std::string>{"/usr/bin/brenvoly-remote"});

  std::vector<std::string> stages;
  std::vector<json> details;
  for (const json& record : read_runtime_diagnostic_records()) {
    stages.push_back(record.at("stage"));
    details.push_back(record.at("details"));
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"host_lifecycle_second_instance_redirected",
                                              "host_lifecycle_main_window_missing"}));
  EXPECT_EQ(details.back(), (json{{"source", "second_instance"}}));
  EXPECT_TRUE(other->calls().empty());
}

TEST(HostBackground, ThisTestProcessWasNotStartedInTheBackground) { EXPECT_FALSE(is_host_background()); }

}  // namespace
}  // namespace brenvoly
