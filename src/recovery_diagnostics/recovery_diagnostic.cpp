#include "recovery_diagnostics/recovery_diagnostic.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <utility>

#include "lib/rfc3339.h"
#include "lib/uuid.h"
#include "platform/app_log_file.h"

namespace brenvoly {
namespace {

std::string now_text() { return format_rfc3339_utc(std::chrono::system_clock::now()); }

std::string_view outcome_name(RecoveryOutcome outcome) {
  return outcome == RecoveryOutcome::succeeded ? "succeeded" : "failed";
}

}  // namespace

RecoveryDiagnostic::RecoveryDiagnostic(std::string attempt_id, std::string started_at)
    : attempt_id_(std::move(attempt_id)), started_at_(std::move(started_at)) {}
RecoveryDiagnostic::~RecoveryDiagnostic() = default;
RecoveryDiagnostic::RecoveryDiagnostic(RecoveryDiagnostic&&) noexcept = default;
RecoveryDiagnostic& RecoveryDiagnostic::operator=(RecoveryDiagnostic&&) noexcept = default;

void RecoveryDiagnostic::add_event(nlohmann::json event) { events_.push_back(std::move(event)); }

bool RecoveryDiagnostic::claim_write() { return !std::exchange(written_, true); }

RecoveryDiagnostic new_recovery_diagnostic() {
  // The id only ties a line to the attempt; without a random source the all-zero id still
  // lets the attempt and its line go on.
  auto attempt_id = random_uuid_v4();
  return RecoveryDiagnostic(attempt_id ? std::move(*attempt_id) : std::string("00000000-0000-0000-0000-000000000000"),
                            now_text());
}

void record_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                  nlohmann::json details) {
  nlohmann::json event = nlohmann::json::object();
  event["details"] = std::move(details);
  event["reason"] = reason;
  event["stage"] = stage;
  event["utc"] = now_text();
  diagnostic.add_event(std::move(event));
}

std::string recovery_diagnostic_line(const RecoveryDiagnostic& diagnostic, RecoveryOutcome outcome,
                                     std::string_view failure_stage, std::string_view failure_reason,
                                     std::string_view completed_at) {
  // nlohmann's objects keep their keys in byte order, which is the order the line needs.
  nlohmann::json line = nlohmann::json::object();
  line["attempt_id"] = diagnostic.attempt_id();
  line["completed_at"] = completed_at;
  line["events"] = diagnostic.events();
  line["failure_reason"] = failure_reason;
  line["failure_stage"] = failure_stage;
  line["outcome"] = outcome_name(outcome);
  line["schema"] = recovery_diagnostic_schema;
  line["started_at"] = diagnostic.started_at();
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  return text;
}

void write_recovery_diagnostic(RecoveryDiagnostic& diagnostic, RecoveryOutcome outcome, std::string_view stage,
                               std::string_view reason) noexcept {
  if (!diagnostic.claim_write()) return;
  try {
    append_app_log_line(recovery_diagnostic_file_name,
                        recovery_diagnostic_line(diagnostic, outcome, stage, reason, now_text()));
  } catch (...) {
    // The log never fails an attempt, not even when memory runs out.
  }
}

void fail_diagnostic_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                           nlohmann::json details) {
  record_stage(diagnostic, stage, reason, std::move(details));
  write_recovery_diagnostic(diagnostic, RecoveryOutcome::failed, stage, reason);
}

void finish_recovery_success(RecoveryDiagnostic& diagnostic) {
  record_stage(diagnostic, recovery_complete_stage, recovery_success_reason, nlohmann::json::object());
  write_recovery_diagnostic(diagnostic, RecoveryOutcome::succeeded, recovery_complete_stage, recovery_success_reason);
}

}  // namespace brenvoly
