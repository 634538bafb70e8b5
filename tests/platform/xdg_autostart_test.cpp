#include "platform/linux/xdg_autostart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/faulty_file_operations.h"
#include "support/file_bytes.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

std::string entry_text(std::string_view exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Brenvoly Remote\n"
         "Exec=" + std::string(exec) + "\n"
         "X-GNOME-Autostart-enabled=true\n"
         "NoDisplay=true\n";
}

class XdgAutostartTest : public ::testing::Test {
 protected:
  fs::path autostart_folder() const { return folders_.config_home() / "autostart"; }
  fs::path entry() const { return autostart_folder() / "com.halvorinex.remote.desktop"; }

  ScopedUserFolders folders_;
};

// --- The entry's launch line --------------------------------------------------------

struct ExecCase {
  const char* name;
  std::string executable;
  std::string exec;  // the Exec value exactly as written in the file
};

class ExecLine : public XdgAutostartTest, public ::testing::WithParamInterface<ExecCase> {};

TEST_P(ExecLine, QuotesThePathByTheDesktopEntryRules) {
  const ExecCase& c = GetParam();
  XdgAutostart autostart(c.executable, {"--host-background"});

  ASSERT_TRUE(autostart.enable());

  EXPECT_EQ(read_bytes(entry()), entry_text(c.exec));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExecLine,
    ::testing::Values(
        ExecCase{"Plain", "/usr/bin/brenvoly-remote", "/usr/bin/brenvoly-remote --host-background"},
        ExecCase{"Space", "/opt/Brenvoly Remote/app", R"("/opt/Brenvoly Remote/app" --host-background)"},
        ExecCase{"DoubleQuote", R"(/opt/say "hi"/app)", R"("/opt/say \\"hi\\"/app" --host-background)"},
        ExecCase{"SingleQuote", "/opt/it's/app", R"("/opt/it's/app" --host-background)"},
        ExecCase{"Backslash", R"(/opt/a\b/app)", R"("/opt/a\\\\b/app" --host-background)"},
        ExecCase{"Dollar", "/opt/$HOME/app", R"("/opt/\\$HOME/app" --host-background)"},
        ExecCase{"Backtick", "/opt/a`b/app", R"("/opt/a\\`b/app" --host-background)"},
        ExecCase{"Percent", "/opt/100%/app", "/opt/100%%/app --host-background"},
        ExecCase{"PercentQuoted", "/opt/100 %/app", R"("/opt/100 %%/app" --host-background)"},
        ExecCase{"Newline", "/opt/a\nb/app", R"("/opt/a\nb/app" --host-background)"},
        ExecCase{"Tab", "/opt/a\tb/app", R"("/opt/a\tb/app" --host-background)"},
        ExecCase{"ShellCharacters", "/opt/a;b&c|d/app", R"("/opt/a;b&c|d/app" --host-background)"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Enabling and disabling in any state -----------------------------------------------

enum class Step { enable, disable };

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  bool entry_present;
};

class CallSequence : public XdgAutostartTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(CallSequence, EndsInTheLastCallsStateWithoutLeftovers) {
  XdgAutostart autostart("/usr/bin/brenvoly-remote", {"--host-background"});

  for (const Step step : GetParam().steps) {
    const auto result = step == Step::enable ? autostart.enable() : autostart.disable();
    ASSERT_TRUE(result) << result.error();
  }

  EXPECT_EQ(fs::exists(entry()), GetParam().entry_present);
  if (GetParam().entry_present) {
    EXPECT_EQ(read_bytes(entry()), entry_text("/usr/bin/brenvoly-remote --host-background"));
    EXPECT_EQ(std::distance(fs::directory_iterator(autostart_folder()), fs::directory_iterator()), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, CallSequence,
                         ::testing::Values(SequenceCase{"Enable", {Step::enable}, true},
                                           SequenceCase{"EnableTwice", {Step::enable, Step::enable}, true},
                                           SequenceCase{"EnableDisable", {Step::enable, Step::disable}, false},
                                           SequenceCase{"DisableWhenAbsent", {Step::disable}, false},
                                           SequenceCase{"DisableTwiceThenEnable",
                                                        {Step::disable, Step::disable, Step::enable},
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XdgAutostartTest, EnableReplacesAnEntryFromAnotherInstall) {
  fs::create_directories(autostart_folder());
  std::ofstream(entry()) << "[Desktop Entry]\nExec=/old/place/app\n";
  XdgAutostart autostart("/new/place/app", {"--host-background"});

  ASSERT_TRUE(autostart.enable());

  EXPECT_EQ(read_bytes(entry()), entry_text("/new/place/app --host-background"));
}

TEST_F(XdgAutostartTest, FailsWithTheResolversTextWhenNoFolderCanBeNamed) {
  ScopedEnv env;
  env.unset("HOME").unset("XDG_CONFIG_HOME");
  XdgAutostart autostart("/usr/bin/brenvoly-remote", {"--host-background"});

  EXPECT_EQ(autostart.enable().error(), "cannot locate the autostart folder: unknown path");
  EXPECT_EQ(autostart.disable().error(), "cannot locate the autostart folder: unknown path");
}

// --- File system failures ----------------------------------------------------------

struct FailureCase {
  const char* name;
  FileOperation failing;
  Step step;
  std::string what;      // the text before the path
  std::string suffix;    // appended to the entry's path
  bool path_is_folder;
};

class FileFailure : public XdgAutostartTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileFailure, NamesWhatFailedAndKeepsTheEarlierEntry) {
  const FailureCase& c = GetParam();
  XdgAutostart healthy("/usr/bin/brenvoly-remote", {"--host-background"});
  ASSERT_TRUE(healthy.enable());
  const std::string earlier = read_bytes(entry());
  FaultyFileOperations files;
  files.fail(c.failing, std::make_error_code(std::errc::no_space_on_device));
  XdgAutostart autostart("/elsewhere/app", {"--host-background"}, files);

  const auto result = c.step == Step::enable ? autostart.enable() : autostart.disable();

  const fs::path named = c.path_is_folder ? autostart_folder() : fs::path(entry().string() + c.suffix);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.what + " " + named.string() + ": " +
                                std::make_error_code(std::errc::no_space_on_device).message());
  EXPECT_EQ(read_bytes(entry()), earlier);
  EXPECT_FALSE(fs::exists(entry().string() + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FileFailure,
    ::testing::Values(
        FailureCase{"Folder", FileOperation::create_folders, Step::enable, "cannot create the autostart folder", "", true},
        FailureCase{"Write", FileOperation::write_durably, Step::enable, "cannot write the autostart entry", ".tmp",
                    false},
        FailureCase{"Install", FileOperation::replace, Step::enable, "cannot install the autostart entry", "", false},
        FailureCase{"Remove", FileOperation::remove, Step::disable, "cannot remove the autostart entry", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenvoly
