#include "recovery_diagnostics/recovery_error.h"

#include <string>

namespace brenvoly {
namespace {

std::string base_message(const AppError& error) {
  switch (error.kind()) {
    case AppErrorKind::api:
    case AppErrorKind::invalid_response:
    case AppErrorKind::device:
      return error.message();
    default:
      return display_app_error(error);
  }
}

}  // namespace

AppError annotate_recovery_error(const AppError& error, std::string_view stage, std::string_view reason) {
  std::string message = base_message(error);
  message += '\n';
  message += recovery_reference_marker;
  message += '[';
  message += stage;
  message += '/';
  message += reason;
  message += ']';
  return AppError::device(std::move(message));
}

}  // namespace brenvoly
