#include "lib/setup_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lib/build_config.h"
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

struct Record {
  std::string stage;
  json details;
  friend bool operator==(const Record&, const Record&) = default;
  friend void PrintTo(const Record& record, std::ostream* out) { *out << record.stage << ' ' << record.details.dump(); }
};

std::vector<Record> records() {
  std::vector<Record> found;
  for (const json& record : read_runtime_diagnostic_records()) {
    found.push_back({record.at("stage").get<std::string>(), record.at("details")});
  }
  return found;
}

const RgbaImage test_icon{2, 1, {255, 0, 0, 255, 0, 0, 255, 128}};

// The shell side of the hook: remembers what was asked and fails a chosen step.
class FakeIconsAndTray final : public IconsAndTray {
 public:
  std::optional<std::string> decode_failure;
  std::optional<std::string> window_icon_failure;
  std::optional<std::string> tray_failure;

  std::vector<std::string> icon_windows;
  std::optional<TraySpec> tray;
  std::vector<std::pair<std::string, std::string>> tray_items;

  expected<RgbaImage, std::string> decode_app_icon() override {
    if (decode_failure) return unexpected(*decode_failure);
    return test_icon;
  }
  expected<void, std::string> set_window_icon(std::string_view window_label, const RgbaImage& icon) override {
    EXPECT_EQ(icon.pixels, test_icon.pixels);
    if (window_icon_failure) return unexpected(*window_icon_failure);
    icon_windows.emplace_back(window_label);
    return {};
  }
  expected<void, std::string> build_tray(const TraySpec& spec, const RgbaImage& icon) override {
    EXPECT_EQ(icon.pixels, test_icon.pixels);
    if (tray_failure) return unexpected(*tray_failure);
    tray = spec;
    for (const TrayMenuItem& item : spec.items) tray_items.emplace_back(item.id, item.text);
    return {};
  }
};

class SetupAppTest : public ::testing::Test {
 protected:
  ~SetupAppTest() override {
    // A tray exit starts the delayed-exit thread, which holds the app until it has ended.
    if (!app.emitted().empty()) app.wait_for_exits(1, patience);
  }

  void write_settings_file(const std::string& content) const {
    const auto folder = folders.config_home() / std::string(build::app_identifier);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "remote-settings.json") << content;
  }

  expected<void, std::string> run_setup(bool background = false) {
    std::vector<std::string> command_line = {"/opt/brenvoly-remote/brenvoly-remote"};
    if (background) command_line.emplace_back("--host-background");
    return setup_app(app, shell, command_line);
  }

  ScopedUserFolders folders;
  RecordingApp app;
  std::shared_ptr<RecordingWindow> main_window = app.add_window("main");
  FakeIconsAndTray shell;
};

const Record autostart_enabled{"host_lifecycle_autostart_applied",
                               {{"enabled", true}, {"argument", "--host-background"}}};
const Record tray_ready{"host_lifecycle_tray_ready", json::object()};

TEST_F(SetupAppTest, AFirstStartSetsTheIconRegistersAtSignInAndBuildsTheTray) {
  ASSERT_TRUE(run_setup());

  EXPECT_EQ(shell.icon_windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(app.memory_autostart().enabled());
  EXPECT_TRUE(main_window->calls().empty());
  ASSERT_TRUE(shell.tray);
  EXPECT_EQ(shell.tray->tooltip, "Brenvoly Remote");
  EXPECT_EQ(shell.tray_items, (std::vector<std::pair<std::string, std::string>>{
                                  {"open-brenvoly-remote", "Open Brenvoly Remote"},
                                  {"exit-brenvoly-remote", "Exit Brenvoly Remote"}}));
  EXPECT_EQ(records(), (std::vector<Record>{autostart_enabled, tray_ready}));
}

TEST_F(SetupAppTest, WithoutATrayOnTheDesktopTheTrayIsNotClaimedReady) {
  app.set_tray_available(false);
  ASSERT_TRUE(run_setup());
  EXPECT_TRUE(shell.tray);
  EXPECT_EQ(records(), (std::vector<Record>{autostart_enabled, {"host_lifecycle_tray_unavailable", json::object()}}));
}

RemoteSettings settings_with(bool start_with_windows, bool open_minimized, bool configured) {
  RemoteSettings settings;
  settings.startWithWindows = start_with_windows;
  settings.openMinimized = open_minimized;
  settings.openMinimizedConfigured = configured;
  return settings;
}

struct StartCase {
  std::string name;
  std::optional<std::string> settings_file = {};
  bool background = false;
  std::optional<std::string> autostart_failure = {};
  std::optional<std::string> minimize_failure = {};
  bool expect_autostart_enabled = true;
  std::vector<Call> expect_window_calls = {};
  std::vector<Record> expect_records = {};
  friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class StartOfTheHook : public SetupAppTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartOfTheHook, FollowsTheSettingsAndTheCommandLine) {
  const StartCase& c = GetParam();
  if (c.settings_file) write_settings_file(*c.settings_file);
  if (c.autostart_failure) {
    app.memory_autostart().fail(MemoryAutostart::Call::enable, *c.autostart_failure);
    app.memory_autostart().fail(MemoryAutostart::Call::disable, *c.autostart_failure);
  }
  if (c.minimize_failure) main_window->fail(Call::minimize, *c.minimize_failure);

  ASSERT_TRUE(run_setup(c.background));

  EXPECT_EQ(app.memory_autostart().enabled(), c.expect_autostart_enabled);
  EXPECT_EQ(main_window->calls(), c.expect_window_calls);
  EXPECT_EQ(records(), c.expect_records);
  EXPECT_TRUE(shell.tray);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartOfTheHook,
    ::testing::Values(
        StartCase{.name = "StartWithWindowsOffUnregisters",
                  .settings_file = remote_settings_to_indented_json(settings_with(false, false, false)),
                  .expect_autostart_enabled = false,
                  .expect_records = {{"host_lifecycle_autostart_applied",
                                      {{"enabled", false}, {"argument", "--host-background"}}},
                                     tray_ready}},
        StartCase{.name = "MinimizedStartWhenAskedFor",
                  .settings_file = remote_settings_to_indented_json(settings_with(true, true, true)),
                  .expect_window_calls = {Call::minimize},
                  .expect_records = {autostart_enabled, {"main_window_started_minimized", json::object()}, tray_ready}},
        StartCase{.name = "OpenMinimizedWithoutConfiguredIsIgnored",
                  .settings_file = R"({"startWithWindows": true, "openMinimized": true})",
                  .expect_records = {autostart_enabled, tray_ready}},
        StartCase{.name = "BackgroundStartHidesInsteadOfMinimizing",
                  .settings_file = remote_settings_to_indented_json(settings_with(true, true, true)),
                  .background = true,
                  .expect_window_calls = {Call::hide},
                  .expect_records = {autostart_enabled, tray_ready,
                                     {"host_background_startup", {{"main_window_found", true}}}}},
        StartCase{.name = "FailedRegistrationIsRecordedAndPassedOver",
                  .autostart_failure = "autostart folder is read-only",
                  .expect_autostart_enabled = false,
                  .expect_records = {{"host_lifecycle_autostart_apply_failed",
                                      {{"error", "autostart folder is read-only"}}},
                                     tray_ready}},
        StartCase{.name = "FailedMinimizeIsRecordedAndPassedOver",
                  .settings_file = remote_settings_to_indented_json(settings_with(true, true, true)),
                  .minimize_failure = "no window manager",
                  .expect_window_calls = {Call::minimize},
                  .expect_records = {autostart_enabled,
                                     {"main_window_start_minimized_failed", {{"error", "no window manager"}}},
                                     tray_ready}}),
    [](const auto& info) { return info.param.name; });

// A truncated file that would ask for no registration and a minimised start, if it were
// read leniently: the hook records the read error's own text and starts as a fresh install.
TEST_F(SetupAppTest, UnreadableSettingsFallBackToRegisteredAndNotMinimized) {
  write_settings_file(R"({"startWithWindows": false, "openMinimized": true, "openMinimizedConfigured": true)");

  ASSERT_TRUE(run_setup());

  EXPECT_TRUE(app.memory_autostart().enabled());
  EXPECT_TRUE(main_window->calls().empty());
  const auto found = records();
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].stage, "remote_settings_load_failed");
  EXPECT_FALSE(found[0].details.at("error").get<std::string>().empty());
  EXPECT_EQ(found[1], autostart_enabled);
  EXPECT_EQ(found[2], tray_ready);
}

struct FailureCase {
  std::string name;
  std::optional<std::string> decode_failure = {};
  std::optional<std::string> window_icon_failure = {};
  std::optional<std::string> tray_failure = {};
  std::optional<std::string> hide_failure = {};
  std::string expect_error;
  bool expect_tray = false;
  friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

class FailingSetup : public SetupAppTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailingSetup, EndsTheHookWithTheError) {
  const FailureCase& c = GetParam();
  shell.decode_failure = c.decode_failure;
  shell.window_icon_failure = c.window_icon_failure;
  shell.tray_failure = c.tray_failure;
  if (c.hide_failure) main_window->fail(Call::hide, *c.hide_failure);

  const auto result = run_setup(/*background=*/true);

  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.expect_error);
  EXPECT_EQ(shell.tray.has_value(), c.expect_tray);
  const auto stages = records();
  const bool tray_recorded = std::ranges::find(stages, tray_ready) != stages.end();
  EXPECT_EQ(tray_recorded, c.expect_tray);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingSetup,
    ::testing::Values(FailureCase{.name = "IconCannotBeDecoded",
                                  .decode_failure = "bad PNG",
                                  .expect_error = "bad PNG"},
                      FailureCase{.name = "WindowIconCannotBeSet",
                                  .window_icon_failure = "no icon support",
                                  .expect_error = "no icon support"},
                      FailureCase{.name = "TrayCannotBeBuilt", .tray_failure = "no menu", .expect_error = "no menu"},
                      FailureCase{.name = "MainWindowCannotBeHidden",
                                  .hide_failure = "window is gone",
                                  .expect_error = "window is gone",
                                  .expect_tray = true}),
    [](const auto& info) { return info.param.name; });

TEST(SetupAppWithoutMainWindow, SkipsTheWindowStepsAndRecordsTheMissingWindow) {
  ScopedUserFolders folders;
  RecordingApp app;
  FakeIconsAndTray shell;
  const std::vector<std::string> command_line = {"brenvoly-remote", "--host-background"};

  ASSERT_TRUE(setup_app(app, shell, command_line));

  EXPECT_TRUE(shell.icon_windows.empty());
  EXPECT_EQ(records(), (std::vector<Record>{autostart_enabled, tray_ready,
                                            {"host_background_startup", {{"main_window_found", false}}}}));
}

// ---- the tray menu ----

TEST_F(SetupAppTest, TheOpenItemRevealsTheMainWindow) {
  ASSERT_TRUE(run_setup(/*background=*/true));
  shell.tray->on_menu_event("open-brenvoly-remote");
  EXPECT_EQ(main_window->calls(), (std::vector<Call>{Call::hide, Call::show, Call::unminimize, Call::set_focus}));
  EXPECT_TRUE(app.emitted().empty());
}

TEST_F(SetupAppTest, TheExitItemExitsOnceWithCodeZeroHoweverOftenItIsClicked) {
  ASSERT_TRUE(run_setup());
  shell.tray->on_menu_event("exit-brenvoly-remote");
  shell.tray->on_menu_event("exit-brenvoly-remote");

  EXPECT_EQ(app.emitted(), (std::vector<RecordingApp::Event>{{"host-lifecycle-exit", "null"}}));
  ASSERT_TRUE(app.wait_for_exits(1, patience));
  EXPECT_FALSE(app.wait_for_exits(2, 400ms));
  EXPECT_EQ(app.exit_codes(), std::vector<int>{0});
}

TEST_F(SetupAppTest, OtherMenuIdsDoNothing) {
  for (const std::string_view id : {"", "Open-brenvoly-remote", "exit-brenvoly-remote ", "exit", "quit"}) {
    on_tray_menu_event(app, id);
  }
  EXPECT_TRUE(main_window->calls().empty());
  EXPECT_TRUE(app.emitted().empty());
  EXPECT_TRUE(records().empty());
}

}  // namespace
}  // namespace brenvoly
