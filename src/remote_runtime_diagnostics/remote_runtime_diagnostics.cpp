#include "remote_runtime_diagnostics/remote_runtime_diagnostics.h"

#include <nlohmann/json.hpp>

#include "lib/rfc3339.h"
#include "platform/app_log_file.h"
#include "remote_runtime_diagnostics/diagnostic_sanitizer.h"

namespace brenvoly {

std::string runtime_diagnostic_line(std::chrono::system_clock::time_point moment, std::string_view source,
                                    std::string_view stage, std::optional<std::string_view> session_id,
                                    nlohmann::json details) {
  // A JSON object keeps its keys in ascending byte order, the order a record is written in. Members are
  // assigned rather than listed in an initialiser, which would copy the details.
  nlohmann::json record = nlohmann::json::object();
  record["details"] = sanitize_diagnostic_value(std::move(details));
  record["session_id"] = session_id ? nlohmann::json(sanitize_diagnostic_text(*session_id)) : nlohmann::json();
  record["source"] = sanitize_diagnostic_text(source);
  record["stage"] = sanitize_diagnostic_text(stage);
  record["utc"] = format_rfc3339_utc(moment);
  std::string line = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  line += '\n';
  return line;
}

void record_runtime_diagnostic(std::string_view source, std::string_view stage,
                               std::optional<std::string_view> session_id, nlohmann::json details) noexcept {
  try {
    const auto moment = std::chrono::system_clock::now();
    const std::string line = runtime_diagnostic_line(moment, source, stage, session_id, std::move(details));
    append_app_log_line(runtime_diagnostic_file_name, line);
  } catch (...) {
    // Diagnostics must never fail the caller, not even when memory runs out.
  }
}

}  // namespace brenvoly
