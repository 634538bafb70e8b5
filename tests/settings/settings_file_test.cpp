#include "settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "platform/memory/memory_autostart.h"
#include "support/faulty_file_operations.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;
using Call = MemoryAutostart::Call;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string system_text(std::errc error) { return std::make_error_code(error).message(); }

RemoteSettings with_start_at_sign_in(bool enabled) {
  RemoteSettings settings;
  settings.startWithWindows = enabled;
  return settings;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  fs::path folder() const { return folders_.config_home() / "com.halvorinex.remote"; }
  fs::path settings_file() const { return folder() / "remote-settings.json"; }
  fs::path temporary_file() const { return folder() / "remote-settings.json.tmp"; }
  fs::path backup_file() const { return folder() / "remote-settings.json.bak"; }

  // Stores a record as a previous save would have.
  std::string store(const RemoteSettings& settings) {
    std::string text = remote_settings_to_indented_json(settings);
    write_bytes(settings_file(), text);
    return text;
  }

  ScopedUserFolders folders_;
};

// --- Where the file lies -------------------------------------------------------------

// "$ROOT" stands for the test's temporary folder; none leaves the variable unset.
struct PathCase {
  const char* name;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> home;
  std::optional<std::string> expected;  // none: "unknown path"
};

std::string with_root(std::string text, const fs::path& root) {
  if (text.starts_with("$ROOT")) text.replace(0, 5, root.string());
  return text;
}

class SettingsFilePath : public SettingsFileTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SettingsFilePath, FollowsTheUserConfigFolder) {
  const PathCase& c = GetParam();
  ScopedEnv env;
  const auto set_or_unset = [&](const char* name, const std::optional<std::string>& value) {
    value ? env.set(name, with_root(*value, folders_.root())) : env.unset(name);
  };
  set_or_unset("XDG_CONFIG_HOME", c.xdg_config_home);
  set_or_unset("HOME", c.home);

  const auto path = settings_file_path();
  if (c.expected) {
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(*path, fs::path(with_root(*c.expected, folders_.root())));
    return;
  }
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error(), "unknown path");
  EXPECT_EQ(remote_settings_get().error(), "unknown path");
  MemoryAutostart autostart;
  EXPECT_EQ(remote_settings_update(autostart, RemoteSettings{}).error(), "unknown path");
  EXPECT_TRUE(autostart.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SettingsFilePath,
    ::testing::Values(
        PathCase{"XdgConfigHome", "$ROOT/xdg", "$ROOT/home", "$ROOT/xdg/com.halvorinex.remote/remote-settings.json"},
        PathCase{"HomeFallback", std::nullopt, "$ROOT/home",
                 "$ROOT/home/.config/com.halvorinex.remote/remote-settings.json"},
        PathCase{"RelativeXdgIgnored", "xdg", "$ROOT/home",
                 "$ROOT/home/.config/com.halvorinex.remote/remote-settings.json"},
        PathCase{"Neither", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Reading, and updating over a damaged file -----------------------------------------

struct ReadCase {
  const char* name;
  std::optional<std::string> content;  // none: no file
  SettingsResult expected;
  bool error_is_prefix = false;        // the JSON reader's wording is its own
};

RemoteSettings opened_minimised_without_input() {
  RemoteSettings settings;
  settings.openMinimized = true;
  settings.openMinimizedConfigured = true;
  settings.remoteInput = false;
  return settings;
}

const std::string not_utf8 = "settings_read_failed: " + system_text(std::errc::illegal_byte_sequence);

class SettingsFileReading : public SettingsFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsFileReading, GetReadsWithoutWritingAndUpdateRefusesADamagedFile) {
  const ReadCase& c = GetParam();
  if (c.content) write_bytes(settings_file(), *c.content);

  const SettingsResult got = remote_settings_get();

  if (c.expected) {
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, *c.expected);
  } else {
    ASSERT_FALSE(got);
    if (c.error_is_prefix) {
      EXPECT_THAT(got.error(), ::testing::StartsWith(c.expected.error()));
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
    }
    MemoryAutostart autostart;
    const SettingsResult updated = remote_settings_update(autostart, RemoteSettings{});
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error(), got.error());
    EXPECT_TRUE(autostart.calls().empty());
  }
  if (c.content) {
    EXPECT_EQ(read_bytes(settings_file()), *c.content);
    EXPECT_EQ(names_in(folder()), std::set<std::string>{"remote-settings.json"});
  } else {
    EXPECT_FALSE(fs::exists(folders_.config_home()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFileReading,
    ::testing::Values(
        ReadCase{"NoFile", std::nullopt, RemoteSettings{}},
        ReadCase{"EmptyObject", "{}", RemoteSettings{}},
        ReadCase{"DarkThemeNormalised", R"({"theme":"dark"})", RemoteSettings{}},
        ReadCase{"KeptFields", R"({"openMinimized":true,"openMinimizedConfigured":true,"remoteInput":false})",
                 opened_minimised_without_input()},
        ReadCase{"ThreeBytesNotJson", "abc", unexpected(std::string("settings_invalid: ")), true},
        ReadCase{"ValidUtf8ButUnknownName", "{\"theme\":\"d\xc3\xa4rk\"}", unexpected(std::string("settings_invalid: ")),
                 true},
        ReadCase{"InvalidByte", "{\"theme\":\"\xff\"}", unexpected(not_utf8)},
        ReadCase{"TruncatedSequence", "{}\xc3", unexpected(not_utf8)},
        ReadCase{"OverlongSlash", "{}\xc0\xaf", unexpected(not_utf8)},
        ReadCase{"EncodedSurrogate", "{}\xed\xa0\x80", unexpected(not_utf8)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileIsAReadFailure) {
  fs::create_directories(settings_file());
  const std::string expected = "settings_read_failed: " + system_text(std::errc::is_a_directory);
  EXPECT_EQ(remote_settings_get().error(), expected);
  MemoryAutostart autostart;
  EXPECT_EQ(remote_settings_update(autostart, RemoteSettings{}).error(), expected);
  EXPECT_TRUE(autostart.calls().empty());
}

// --- Saving ------------------------------------------------------------------------

TEST_F(SettingsFileTest, FirstSaveCreatesTheFolderAndLeavesOnlyTheSettingsFile) {
  MemoryAutostart autostart;
  const SettingsResult saved = remote_settings_update(autostart, with_start_at_sign_in(false));

  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, with_start_at_sign_in(false));
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"remote-settings.json"});
  const std::string text = read_bytes(settings_file());
  EXPECT_EQ(text, remote_settings_to_indented_json(with_start_at_sign_in(false)));
  EXPECT_EQ(text.back(), '}');
  EXPECT_EQ(*remote_settings_get(), with_start_at_sign_in(false));
}

TEST_F(SettingsFileTest, SavesAndRepliesTheNormalisedRecord) {
  RemoteSettings sent;
  sent.clipboardText = true;
  sent.openMinimized = true;
  sent.openMinimizedConfigured = false;
  sent.theme = ThemePreference::dark;
  sent.accessMode = AccessMode::code_and_approval;
  sent.qualityProfile = QualityProfile::low_bandwidth;
  sent.keepRunningWhenClosed = false;
  RemoteSettings normalised;
  normalised.keepRunningWhenClosed = false;

  MemoryAutostart autostart;
  const SettingsResult saved = remote_settings_update(autostart, sent);

  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(*saved, normalised);
  EXPECT_EQ(read_bytes(settings_file()), remote_settings_to_indented_json(normalised));
}

TEST_F(SettingsFileTest, ReplacesAnOldFileAndClearsLeftoversOfAnEarlierFailedSave) {
  store(with_start_at_sign_in(true));
  write_bytes(temporary_file(), "half a");
  write_bytes(backup_file(), "stale");

  MemoryAutostart autostart;
  ASSERT_TRUE(remote_settings_update(autostart, with_start_at_sign_in(false)));

  EXPECT_EQ(read_bytes(settings_file()), remote_settings_to_indented_json(with_start_at_sign_in(false)));
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"remote-settings.json"});
}

struct RegistrationCase {
  const char* name;
  bool registered_before;
  bool stored;  // startWithWindows already in the file
  bool saved;
  Call expected_call;
};

class SaveRegistration : public SettingsFileTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(SaveRegistration, EverySaveAppliesTheFlagEvenWhenUnchanged) {
  const RegistrationCase& c = GetParam();
  store(with_start_at_sign_in(c.stored));
  MemoryAutostart autostart(c.registered_before);

  ASSERT_TRUE(remote_settings_update(autostart, with_start_at_sign_in(c.saved)));

  EXPECT_EQ(autostart.calls(), std::vector<Call>{c.expected_call});
  EXPECT_EQ(autostart.enabled(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Flags, SaveRegistration,
                         ::testing::Values(RegistrationCase{"DisableWhenAlreadyOff", false, false, false, Call::disable},
                                           RegistrationCase{"EnableWhenAlreadyOn", true, true, true, Call::enable},
                                           RegistrationCase{"TurnOn", false, false, true, Call::enable},
                                           RegistrationCase{"TurnOff", true, true, false, Call::disable}),
                         [](const auto& info) { return std::string(info.param.name); });

class RegistrationFailure : public SettingsFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RegistrationFailure, LeavesTheFileUntouchedAndRollsNothingBack) {
  const bool saved_flag = GetParam();
  const std::string old_text = store(with_start_at_sign_in(!saved_flag));
  MemoryAutostart autostart(!saved_flag);
  const Call call = saved_flag ? Call::enable : Call::disable;
  autostart.fail(call, "no session bus");

  const SettingsResult saved = remote_settings_update(autostart, with_start_at_sign_in(saved_flag));

  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "autostart_update_failed: no session bus");
  EXPECT_EQ(autostart.calls(), std::vector<Call>{call});
  EXPECT_EQ(read_bytes(settings_file()), old_text);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"remote-settings.json"});
}

INSTANTIATE_TEST_SUITE_P(EnableAndDisable, RegistrationFailure, ::testing::Bool());

// --- A failure at each step of the save ------------------------------------------------

// Before every file operation the settings file must be there, whole, old or new: a crash
// at any moment leaves a usable file. Records the operations seen.
void check_settings_file_before_each_step(FaultyFileOperations& files, const fs::path& file,
                                          const std::string& old_text, const std::string& new_text,
                                          std::vector<FileOperation>& steps) {
  files.before_each([&, file](FileOperation step) {
    steps.push_back(step);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_THAT(read_bytes(file), ::testing::AnyOf(old_text, new_text));
  });
}

TEST_F(SettingsFileTest, TheSettingsFileExistsWholeAtEveryStepOfASave) {
  const std::string old_text = store(with_start_at_sign_in(true));
  const std::string new_text = remote_settings_to_indented_json(with_start_at_sign_in(false));
  FaultyFileOperations files;
  std::vector<FileOperation> steps;
  check_settings_file_before_each_step(files, settings_file(), old_text, new_text, steps);
  MemoryAutostart autostart(true);

  ASSERT_TRUE(save_remote_settings(autostart, with_start_at_sign_in(false), settings_file(), files));

  EXPECT_THAT(steps, ::testing::IsSupersetOf({FileOperation::write_durably, FileOperation::keep_copy,
                                              FileOperation::replace, FileOperation::remove}));
  EXPECT_EQ(read_bytes(settings_file()), new_text);
}

struct StepCase {
  const char* name;
  FileOperation failing;
  std::string prefix;
  bool rollback_fails;
};

class SaveStepFailure : public SettingsFileTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SaveStepFailure, KeepsTheOldFileAndSetsTheRegistrationBack) {
  const StepCase& c = GetParam();
  const std::string old_text = store(with_start_at_sign_in(false));
  const std::string new_text = remote_settings_to_indented_json(with_start_at_sign_in(true));
  FaultyFileOperations files;
  files.fail(c.failing, std::make_error_code(std::errc::no_space_on_device));
  std::vector<FileOperation> steps;
  check_settings_file_before_each_step(files, settings_file(), old_text, new_text, steps);
  MemoryAutostart autostart(false);
  if (c.rollback_fails) autostart.fail(Call::disable, "registry locked");

  const SettingsResult saved = save_remote_settings(autostart, with_start_at_sign_in(true), settings_file(), files);

  std::string expected = c.prefix + system_text(std::errc::no_space_on_device);
  if (c.rollback_fails) expected += "; autostart_rollback_failed: registry locked";
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), expected);
  EXPECT_EQ(read_bytes(settings_file()), old_text);
  EXPECT_FALSE(fs::exists(backup_file()));
  if (c.failing == FileOperation::replace) {
    EXPECT_FALSE(fs::exists(temporary_file()));
  }
  EXPECT_EQ(autostart.calls(), (std::vector<Call>{Call::enable, Call::disable}));
  EXPECT_EQ(autostart.enabled(), c.rollback_fails);
}

std::vector<StepCase> step_cases() {
  const std::vector<StepCase> steps{
      {"Folder", FileOperation::create_folders, "settings_directory_failed: ", false},
      {"Write", FileOperation::write_durably, "settings_write_failed: ", false},
      {"BackupCleanup", FileOperation::remove, "settings_backup_cleanup_failed: ", false},
      {"Backup", FileOperation::keep_copy, "settings_backup_failed: ", false},
      {"Commit", FileOperation::replace, "settings_commit_failed: ", false},
  };
  std::vector<StepCase> cases;
  for (const bool rollback_fails : {false, true}) {
    for (StepCase step : steps) {
      step.rollback_fails = rollback_fails;
      cases.push_back(step);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, SaveStepFailure, ::testing::ValuesIn(step_cases()),
                         [](const auto& info) {
                           return std::string(info.param.name) + (info.param.rollback_fails ? "RollbackFails" : "");
                         });

// With no file the stored record is the default one, so the roll-back enables.
TEST_F(SettingsFileTest, ACommitFailureOnAFirstSaveLeavesNoFileAndRestoresTheDefault) {
  FaultyFileOperations files;
  files.fail(FileOperation::replace, std::make_error_code(std::errc::read_only_file_system));
  MemoryAutostart autostart(false);

  const SettingsResult saved = save_remote_settings(autostart, with_start_at_sign_in(false), settings_file(), files);

  EXPECT_EQ(saved.error(), "settings_commit_failed: " + system_text(std::errc::read_only_file_system));
  EXPECT_TRUE(names_in(folder()).empty());
  EXPECT_EQ(autostart.calls(), (std::vector<Call>{Call::disable, Call::enable}));
  EXPECT_TRUE(autostart.enabled());
}

TEST_F(SettingsFileTest, APathWithoutAFolderIsRefusedAndRolledBack) {
  MemoryAutostart autostart(true);
  autostart.fail(Call::enable, "denied", MemoryAutostart::Times::always);

  const SettingsResult saved =
      save_remote_settings(autostart, with_start_at_sign_in(false), "remote-settings.json", system_file_operations());

  EXPECT_EQ(saved.error(), "settings_directory_missing; autostart_rollback_failed: denied");
  EXPECT_EQ(autostart.calls(), (std::vector<Call>{Call::disable, Call::enable}));
  EXPECT_FALSE(fs::exists("remote-settings.json.tmp"));
}

}  // namespace
}  // namespace brenvoly
