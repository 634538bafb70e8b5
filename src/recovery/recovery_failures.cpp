#include "recovery/recovery_failures.h"

#include <nlohmann/json.hpp>
#include <string>

#include "recovery_diagnostics/recovery_diagnostic.h"
#include "recovery_diagnostics/recovery_error.h"

namespace brenvoly {

AppError incomplete_recovery_error() { return AppError::device(std::string(incomplete_recovery_text)); }

AppError fail_recovery_stage(RecoveryDiagnostic& diagnostic, std::string_view stage, std::string_view reason,
                             const AppError& error) {
  fail_diagnostic_stage(diagnostic, stage, reason, nlohmann::json::object());
  return annotate_recovery_error(error, stage, reason);
}

AppError map_recovery_network_error(AppError error) {
  if (error.kind() != AppErrorKind::network) return error;
  return AppError::device(std::string(recovery_service_unavailable_text));
}

}  // namespace brenvoly
