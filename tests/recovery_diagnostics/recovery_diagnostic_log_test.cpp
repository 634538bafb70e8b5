#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "recovery_diagnostics/recovery_diagnostic.h"
#include "support/scoped_env.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* utc_pattern = R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]{3}|\.[0-9]{6}|\.[0-9]{9})?\+00:00)";
constexpr const char* uuid_v4_pattern = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

std::vector<std::string> read_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

fs::path log_under(const fs::path& root) {
  return root / "com.halvorinex.remote" / "logs" / std::string(recovery_diagnostic_file_name);
}

// ---- the line ----

TEST(RecoveryDiagnosticLine, IsCompactWithKeysInByteOrderAtEveryLevel) {
  RecoveryDiagnostic diagnostic("6f1c2a4e-0000-4000-8000-000000000001", "2024-03-09T07:05:03.250+00:00");
  diagnostic.add_event(json{{"utc", "2024-03-09T07:05:04+00:00"},
                            {"stage", "nonce_request"},
                            {"reason", "started"},
                            {"details", {{"endpoint", "recovery/nonce"}}}});
  // Upper-case letters sort before lower-case ones, and non-ASCII text is written as UTF-8.
  diagnostic.add_event(json{{"utc", "2024-03-09T07:05:05.000001+00:00"},
                            {"stage", "nonce_response"},
                            {"reason", "http_response"},
                            {"details", {{"zeta", {{"b", 1}, {"A", 2}}}, {"Name", "caf\u00e9"}}}});

  EXPECT_EQ(
      recovery_diagnostic_line(diagnostic, RecoveryOutcome::failed, "nonce_response", "http_error",
                               "2024-03-09T07:05:06.123456789+00:00"),
      R"({"attempt_id":"6f1c2a4e-0000-4000-8000-000000000001","completed_at":"2024-03-09T07:05:06.123456789+00:00",)"
      R"("events":[{"details":{"endpoint":"recovery/nonce"},"reason":"started","stage":"nonce_request",)"
      R"("utc":"2024-03-09T07:05:04+00:00"},{"details":{"Name":"caf)"
      "\u00e9"
      R"(","zeta":{"A":2,"b":1}},"reason":"http_response","stage":"nonce_response",)"
      R"("utc":"2024-03-09T07:05:05.000001+00:00"}],"failure_reason":"http_error",)"
      R"("failure_stage":"nonce_response","outcome":"failed","schema":"brenvoly.recovery-diagnostic.v1",)"
      R"("started_at":"2024-03-09T07:05:03.250+00:00"})"
      "\n");
}

TEST(RecoveryDiagnosticLine, EmptyAttemptHasAnEmptyEventList) {
  RecoveryDiagnostic diagnostic("id", "start");

  const json line = json::parse(recovery_diagnostic_line(diagnostic, RecoveryOutcome::succeeded, "s", "r", "end"));

  EXPECT_EQ(line["events"], json::array());
  EXPECT_EQ(line["outcome"], "succeeded");
}

// ---- the recorder ----

TEST(RecoveryDiagnosticRecorder, StartsWithAFreshIdAndNothingRecorded) {
  const RecoveryDiagnostic first = new_recovery_diagnostic();
  const RecoveryDiagnostic second = new_recovery_diagnostic();

  EXPECT_THAT(first.attempt_id(), ::testing::MatchesRegex(uuid_v4_pattern));
  EXPECT_NE(first.attempt_id(), second.attempt_id());
  EXPECT_THAT(first.started_at(), ::testing::MatchesRegex(utc_pattern));
  EXPECT_TRUE(first.events().empty());
  EXPECT_FALSE(first.written());
}

TEST(RecoveryDiagnosticRecorder, RecordStageKeepsEventsInOrderWithoutWriting) {
  ScopedUserFolders folders;
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();

  record_stage(diagnostic, "local_proof_read", "success", json{{"device_id", {{"state", "missing"}}}});
  record_stage(diagnostic, "nonce_request", "started", json::object());

  ASSERT_EQ(diagnostic.events().size(), 2u);
  const json& first = diagnostic.events()[0];
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first["stage"], "local_proof_read");
  EXPECT_EQ(first["reason"], "success");
  EXPECT_EQ(first["details"], (json{{"device_id", {{"state", "missing"}}}}));
  EXPECT_THAT(first["utc"].get<std::string>(), ::testing::MatchesRegex(utc_pattern));
  EXPECT_EQ(diagnostic.events()[1]["stage"], "nonce_request");
  EXPECT_FALSE(diagnostic.written());
  EXPECT_FALSE(fs::exists(log_under(folders.state_home())));
}

// ---- the file ----

TEST(RecoveryDiagnosticFile, SuccessWritesOneLineNextToTheRuntimeLog) {
  ScopedUserFolders folders;
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
  record_stage(diagnostic, "heartbeat_verify", "success", json::object());

  finish_recovery_success(diagnostic);

  const auto lines = read_lines(log_under(folders.state_home()));
  ASSERT_EQ(lines.size(), 1u);
  const json line = json::parse(lines[0]);
  EXPECT_EQ(line["attempt_id"], diagnostic.attempt_id());
  EXPECT_EQ(line["started_at"], diagnostic.started_at());
  EXPECT_THAT(line["completed_at"].get<std::string>(), ::testing::MatchesRegex(utc_pattern));
  EXPECT_EQ(line["outcome"], "succeeded");
  EXPECT_EQ(line["failure_stage"], "recovery_complete");
  EXPECT_EQ(line["failure_reason"], "success");
  EXPECT_EQ(line["schema"], "brenvoly.recovery-diagnostic.v1");
  ASSERT_EQ(line["events"].size(), 2u);
  const json& last = line["events"][1];
  EXPECT_EQ(last["stage"], "recovery_complete");
  EXPECT_EQ(last["reason"], "success");
  EXPECT_EQ(last["details"], json::object());
}

TEST(RecoveryDiagnosticFile, EachAttemptAppendsItsOwnLine) {
  ScopedUserFolders folders;
  ScopedEnv env;
  const fs::path local = folders.root() / "local app data";
  env.set("LOCALAPPDATA", local.string());
  RecoveryDiagnostic first = new_recovery_diagnostic();
  RecoveryDiagnostic second = new_recovery_diagnostic();

  fail_diagnostic_stage(first, "nonce_validate", "nonce_expired", json::object());
  fail_diagnostic_stage(second, "proof_reload", "device_proof_reload_failed", json{{"n", 1}});

  const auto lines = read_lines(log_under(local));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(json::parse(lines[0])["attempt_id"], first.attempt_id());
  EXPECT_EQ(json::parse(lines[1])["failure_reason"], "device_proof_reload_failed");
  EXPECT_EQ(json::parse(lines[1])["events"][0]["details"], (json{{"n", 1}}));
}

// One attempt's write requests in turn, each (outcome, stage, reason); only the first counts.
struct WriteOnceCase {
  std::string name;
  std::function<void(RecoveryDiagnostic&)> requests;
  std::string outcome;
  std::string stage;
  std::string reason;
  std::vector<std::string> event_stages;
  friend void PrintTo(const WriteOnceCase& c, std::ostream* out) { *out << c.name; }
};

class RecoveryDiagnosticWriteOnce : public ::testing::TestWithParam<WriteOnceCase> {};

TEST_P(RecoveryDiagnosticWriteOnce, FirstRequestStandsAndLaterRecordsReachNoLine) {
  const WriteOnceCase& c = GetParam();
  ScopedUserFolders folders;
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();

  c.requests(diagnostic);

  const auto lines = read_lines(log_under(folders.state_home()));
  ASSERT_EQ(lines.size(), 1u);
  const json line = json::parse(lines[0]);
  EXPECT_EQ(line["outcome"], c.outcome);
  EXPECT_EQ(line["failure_stage"], c.stage);
  EXPECT_EQ(line["failure_reason"], c.reason);
  std::vector<std::string> stages;
  for (const json& event : line["events"]) stages.push_back(event["stage"]);
  EXPECT_EQ(stages, c.event_stages);
  EXPECT_TRUE(diagnostic.written());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, RecoveryDiagnosticWriteOnce,
    ::testing::Values(WriteOnceCase{"FailureAfterSuccess",
                                    [](RecoveryDiagnostic& d) {
                                      finish_recovery_success(d);
                                      fail_diagnostic_stage(d, "heartbeat_verify", "heartbeat_failed", json::object());
                                    },
                                    "succeeded",
                                    "recovery_complete",
                                    "success",
                                    {"recovery_complete"}},
                      WriteOnceCase{"TwoFailurePaths",
                                    [](RecoveryDiagnostic& d) {
                                      fail_diagnostic_stage(d, "recovery_validate", "recovered_false", json::object());
                                      record_stage(d, "late", "ignored", json::object());
                                      write_recovery_diagnostic(d, RecoveryOutcome::failed, "late", "ignored");
                                    },
                                    "failed",
                                    "recovery_validate",
                                    "recovered_false",
                                    {"recovery_validate"}},
                      WriteOnceCase{
                          "PlainWriteRecordsNothingOfItsOwn",
                          [](RecoveryDiagnostic& d) {
                            record_stage(d, "recovery_response", "device_recovery_unavailable", json{{"status", 404}});
                            write_recovery_diagnostic(d, RecoveryOutcome::failed, "recovery_response",
                                                      "device_recovery_unavailable");
                            finish_recovery_success(d);
                          },
                          "failed",
                          "recovery_response",
                          "device_recovery_unavailable",
                          {"recovery_response"}}),
    [](const auto& info) { return info.param.name; });

TEST(RecoveryDiagnosticFile, AttemptWithoutWriteRequestLeavesNoLine) {
  ScopedUserFolders folders;
  {
    RecoveryDiagnostic diagnostic = new_recovery_diagnostic();
    record_stage(diagnostic, "nonce_request", "started", json::object());
  }
  EXPECT_FALSE(fs::exists(log_under(folders.state_home())));
}

struct BlockedCase {
  std::string name;
  // Puts something in the way of the log under `root`, the folder LOCALAPPDATA names; returns a
  // step that clears the way again.
  std::function<std::function<void()>(const fs::path& root)> block;
  friend void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }
};

class RecoveryDiagnosticBlocked : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(RecoveryDiagnosticBlocked, LineIsLostQuietlyAndNotTriedAgain) {
  ScopedUserFolders folders;
  ScopedEnv env;
  const fs::path root = folders.root() / "local";
  env.set("LOCALAPPDATA", root.string());
  const auto clear = GetParam().block(root);
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();

  fail_diagnostic_stage(diagnostic, "nonce_request", "request_failed", json::object());
  clear();
  finish_recovery_success(diagnostic);

  EXPECT_TRUE(diagnostic.written());
  EXPECT_TRUE(read_lines(log_under(root)).empty());
}

INSTANTIATE_TEST_SUITE_P(Failure, RecoveryDiagnosticBlocked,
                         ::testing::Values(BlockedCase{"FolderPathIsAFile",
                                                       [](const fs::path& root) -> std::function<void()> {
                                                         fs::create_directories(root);
                                                         std::ofstream(root / "com.halvorinex.remote") << "file";
                                                         return [root] { fs::remove(root / "com.halvorinex.remote"); };
                                                       }},
                                           BlockedCase{"LogPathIsAFolder",
                                                       [](const fs::path& root) -> std::function<void()> {
                                                         fs::create_directories(log_under(root));
                                                         return [root] { fs::remove(log_under(root)); };
                                                       }}),
                         [](const auto& info) { return info.param.name; });

TEST(RecoveryDiagnosticFile, NoFolderToBeNamedWritesNothing) {
  ScopedUserFolders folders;
  ScopedEnv env;
  env.unset("HOME").unset("XDG_STATE_HOME");
  RecoveryDiagnostic diagnostic = new_recovery_diagnostic();

  finish_recovery_success(diagnostic);

  EXPECT_TRUE(diagnostic.written());
  EXPECT_FALSE(fs::exists(log_under(folders.state_home())));
}

}  // namespace
}  // namespace brenvoly
