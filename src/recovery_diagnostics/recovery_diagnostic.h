#pragma once
// The recorder of one device-recovery attempt: it keeps every step in memory and writes the
// attempt once, as one line of the recovery diagnostics log, when the attempt ends. Records
// describe secrets and response fields only by their shape (value_shapes.h), never by value.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace brenvoly {

inline constexpr std::string_view recovery_diagnostic_file_name = "recovery-diagnostic.log";
inline constexpr std::string_view recovery_diagnostic_schema = "brenvoly.recovery-diagnostic.v1";

// The stage and reason of a successful attempt's last record and of its line.
inline constexpr std::string_view recovery_complete_stage = "recovery_complete";
inline constexpr std::string_view recovery_success_reason = "success";

enum class RecoveryOutcome { failed, succeeded };

class RecoveryDiagnostic {
 public:
  RecoveryDiagnostic(std::string attempt_id, std::string started_at);
  // Out of line: the events are JSON values, complete only in the implementation.
  ~RecoveryDiagnostic();
  RecoveryDiagnostic(RecoveryDiagnostic&&) noexcept;
  RecoveryDiagnostic& operator=(RecoveryDiagnostic&&) noexcept;

  const std::string& attempt_id() const { return attempt_id_; }
  const std::string& started_at() const { return started_at_; }
  // Each an object {"details", "reason", "stage", "utc"}, in the order recorded.
  const std::vector<nlohmann::json>& events() const { return events_; }
  bool written() const { return written_; }

  void add_event(nlohmann::json event);
  // True for the first caller only; the flag is never cleared, so a write that failed is not
  // tried again.
  bool claim_write();

 private:
  std::string attempt_id_;
  std::string started_at_;
  std::vector<nlohmann::json> events_;
  bool written_ = false;
};

// A new attempt: a random attempt id, started now, no events, not written.
RecoveryDiagnostic new_recovery_diagnostic();

// Appends one event stamped with the current time. Writes nothing.
void record_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                  nlohmann::json details);

// Writes the attempt's line on the first request only; later requests, and records made after
// the first, reach no line. Never fails the caller.
void write_recovery_diagnostic(RecoveryDiagnostic& diagnostic, RecoveryOutcome outcome, std::string_view stage,
                               std::string_view reason) noexcept;

// Records (stage, reason, details) and writes the line as failed at that stage and reason.
void fail_diagnostic_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                           nlohmann::json details);

// Records the closing success event (empty details) and writes the line as succeeded.
void finish_recovery_success(RecoveryDiagnostic& diagnostic);

// The line as it is appended: compact JSON, keys in byte order at every level, a final line feed.
std::string recovery_diagnostic_line(const RecoveryDiagnostic& diagnostic, RecoveryOutcome outcome,
                                     std::string_view failure_stage, std::string_view failure_reason,
                                     std::string_view completed_at);

}  // namespace brenvoly
