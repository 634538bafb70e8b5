#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "remote_runtime_diagnostics/diagnostic_sanitizer.h"
#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const auto fixed_moment = std::chrono::sys_days{std::chrono::year{2024} / 3 / 9} + 7h + 5min + 3s + 250ms;

// ---- the line ----

struct LineCase {
  std::string name;
  std::string source;
  std::string stage;
  std::optional<std::string> session_id;
  std::string details;
  std::string expected;
};

class RuntimeDiagnosticLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(RuntimeDiagnosticLine, IsCompactSortedJsonEndingInOneLineFeed) {
  const LineCase& c = GetParam();
  const auto session = c.session_id ? std::optional<std::string_view>(*c.session_id) : std::nullopt;
  EXPECT_EQ(runtime_diagnostic_line(fixed_moment, c.source, c.stage, session, nlohmann::json::parse(c.details)),
            c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Record, RuntimeDiagnosticLine,
    ::testing::Values(LineCase{"NativeRecordWithoutSession", std::string(native_diagnostic_source), "setup_started",
                               std::nullopt, "{}",
                               R"({"details":{},"session_id":null,"source":"native","stage":"setup_started",)"
                               R"("utc":"2024-03-09T07:05:03.250+00:00"})"
                               "\n"},
                      LineCase{"EmptySessionIdStaysEmptyText", "frontend", "s", "", "null",
                               R"({"details":null,"session_id":"","source":"frontend","stage":"s",)"
                               R"("utc":"2024-03-09T07:05:03.250+00:00"})"
                               "\n"},
                      LineCase{"SessionIdOfControlsOnlyBecomesEmptyText", "frontend", "s", "\n\t\r", "true",
                               R"({"details":true,"session_id":"","source":"frontend","stage":"s",)"
                               R"("utc":"2024-03-09T07:05:03.250+00:00"})"
                               "\n"},
                      LineCase{"EveryTextIsCleaned", "front\nend", "stage\x01", "abc\x7f", R"({"note":"a\nb"})",
                               R"({"details":{"note":"ab"},"session_id":"abc","source":"frontend","stage":"stage",)"
                               R"("utc":"2024-03-09T07:05:03.250+00:00"})"
                               "\n"},
                      LineCase{"NonAsciiIsWrittenAsUtf8", "frontend", "\u00e9tape", "s\u00e9", "\"\u65e5\u672c\"",
                               "{\"details\":\"\u65e5\u672c\",\"session_id\":\"s\u00e9\",\"source\":\"frontend\","
                               "\"stage\":\"\u00e9tape\",\"utc\":\"2024-03-09T07:05:03.250+00:00\"}\n"},
                      LineCase{"InvalidUtf8DoesNotLoseTheRecord", "frontend",
                               "bad\xff"
                               "byte",
                               std::nullopt, "1",
                               "{\"details\":1,\"session_id\":null,\"source\":\"frontend\",\"stage\":\"bad\uFFFD"
                               "byte\",\"utc\":\"2024-03-09T07:05:03.250+00:00\"}\n"}),
    [](const auto& info) { return info.param.name; });

// ---- the file ----

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

fs::path log_file_under(const fs::path& root) {
  return root / "com.halvorinex.remote" / "logs" / std::string(runtime_diagnostic_file_name);
}

struct FolderCase {
  std::string name;
  // Adjusts the environment of the private user folders; returns the root the log must lie under.
  std::function<fs::path(ScopedEnv&, const ScopedUserFolders&)> arrange;
};

class RuntimeDiagnosticFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(RuntimeDiagnosticFolder, FirstRecordCreatesFolderAndFileThenLinesAreAppended) {
  ScopedUserFolders folders;
  ScopedEnv env;
  const fs::path file = log_file_under(GetParam().arrange(env, folders));

  record_runtime_diagnostic("native", "first", std::nullopt, nlohmann::json::object());
  record_runtime_diagnostic("frontend", "second", "session-1", nlohmann::json{{"n", 2}});

  const auto lines = read_lines(file);
  ASSERT_EQ(lines.size(), 2u) << file;
  EXPECT_EQ(nlohmann::json::parse(lines[0])["stage"], "first");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["session_id"], "session-1");
  EXPECT_EQ(read_all(file).back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(Location, RuntimeDiagnosticFolder,
                         ::testing::Values(FolderCase{"LocalAppDataWhenSet",
                                                      [](ScopedEnv& env, const ScopedUserFolders& folders) {
                                                        const fs::path local =
                                                            folders.root() / "local app data" / "deeper";
                                                        env.set("LOCALAPPDATA", local.string());
                                                        return local;
                                                      }},
                                           FolderCase{"StateHomeWhenLocalAppDataIsUnset",
                                                      [](ScopedEnv&, const ScopedUserFolders& folders) {
                                                        return folders.state_home();
                                                      }},
                                           FolderCase{"HomeStateFolderWhenNeitherIsSet",
                                                      [](ScopedEnv& env, const ScopedUserFolders& folders) {
                                                        env.unset("XDG_STATE_HOME");
                                                        return folders.home() / ".local" / "state";
                                                      }}),
                         [](const auto& info) { return info.param.name; });

TEST(RuntimeDiagnosticFile, ExistingContentIsKeptAndAppendedTo) {
  ScopedUserFolders folders;
  const fs::path file = log_file_under(folders.state_home());
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "partial line without feed";

  record_runtime_diagnostic("native", "after", std::nullopt, nlohmann::json::object());

  const auto lines = read_lines(file);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("partial line without feed{\"details\":{}")) << lines[0];
}

// Every entry under a folder with the content of its files, to show that nothing changed.
std::map<fs::path, std::string> snapshot(const fs::path& folder) {
  std::map<fs::path, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    entries[entry.path()] = entry.is_regular_file() ? read_all(entry.path()) : "<folder>";
  }
  return entries;
}

TEST(RuntimeDiagnosticFile, NothingIsWrittenWhenNoFolderCanBeNamed) {
  ScopedUserFolders folders;
  ScopedEnv env;
  // A relative state folder is not a folder to log into, and with no HOME nothing else is left.
  const fs::path relative = "brenvoly-relative-state-folder";
  env.unset("HOME").set("XDG_STATE_HOME", relative.string());
  const auto before = snapshot(folders.root());

  record_runtime_diagnostic("frontend", "lost", std::nullopt, nlohmann::json::object());

  EXPECT_FALSE(fs::exists(relative));
  EXPECT_EQ(snapshot(folders.root()), before);
}

struct BlockedCase {
  std::string name;
  // Puts something in the way of the log under the state folder.
  std::function<void(const fs::path& state_home)> block;
};

class RuntimeDiagnosticBlocked : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(RuntimeDiagnosticBlocked, RecordIsDroppedQuietlyAndNothingChanges) {
  ScopedUserFolders folders;
  GetParam().block(folders.state_home());
  const auto before = snapshot(folders.root());

  record_runtime_diagnostic("native", "blocked", std::nullopt, nlohmann::json::object());

  EXPECT_EQ(snapshot(folders.root()), before);
}

INSTANTIATE_TEST_SUITE_P(Failure, RuntimeDiagnosticBlocked,
                         ::testing::Values(BlockedCase{"FolderPathIsAFile",
                                                       [](const fs::path& state_home) {
                                                         fs::create_directories(state_home);
                                                         std::ofstream(state_home / "com.halvorinex.remote")
                                                             << "not a folder";
                                                       }},
                                           BlockedCase{"LogPathIsAFolder",
                                                       [](const fs::path& state_home) {
                                                         fs::create_directories(log_file_under(state_home));
                                                       }}),
                         [](const auto& info) { return info.param.name; });

TEST(RuntimeDiagnosticFile, ConcurrentWritersLeaveOnlyWholeLines) {
  ScopedUserFolders folders;
  constexpr int writers = 8;
  constexpr int records_each = 200;
  // Lines of several kilobytes cross page and pipe-buffer sizes, where split writes would show.
  nlohmann::json details = nlohmann::json::array();
  for (int i = 0; i < 32; ++i) details.push_back(std::string(200, static_cast<char>('a' + i % 26)));

  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer) {
    threads.emplace_back([writer, &details] {
      for (int i = 0; i < records_each; ++i) {
        record_runtime_diagnostic("native", "writer_" + std::to_string(writer), std::nullopt, details);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = read_lines(log_file_under(folders.state_home()));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(writers * records_each));
  std::vector<int> per_writer(writers, 0);
  for (const auto& line : lines) {
    const auto record = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << line.substr(0, 120);
    ASSERT_EQ(record["details"], details);
    ++per_writer[std::stoi(record["stage"].get<std::string>().substr(7))];
  }
  for (int count : per_writer) EXPECT_EQ(count, records_each);
}

TEST(RuntimeDiagnosticFile, HostileNestingIsWrittenCutAndDoesNotCrash) {
  ScopedUserFolders folders;
  const std::string text = std::string(100'000, '[') + std::string(100'000, ']');

  record_runtime_diagnostic("frontend", "deep", std::nullopt, nlohmann::json::parse(text));

  const auto lines = read_lines(log_file_under(folders.state_home()));
  ASSERT_EQ(lines.size(), 1u);
  const std::string expected_details =
      std::string(max_diagnostic_depth, '[') + "null" + std::string(max_diagnostic_depth, ']');
  EXPECT_EQ(nlohmann::json::parse(lines[0])["details"].dump(), expected_details);
}

}  // namespace
}  // namespace brenvoly
