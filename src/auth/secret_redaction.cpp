#include "auth/secret_redaction.h"

#include <string>

namespace brenvoly {
namespace {

AppError with_message(AppErrorKind kind, std::string message) {
  switch (kind) {
    case AppErrorKind::network: return AppError::network(std::move(message));
    case AppErrorKind::api: return AppError::api(std::move(message));
    case AppErrorKind::login: return AppError::login(std::move(message));
    case AppErrorKind::device_registration: return AppError::device_registration(std::move(message));
    case AppErrorKind::credential: return AppError::credential(std::move(message));
    case AppErrorKind::invalid_response: return AppError::invalid_response(std::move(message));
    case AppErrorKind::device: return AppError::device(std::move(message));
    case AppErrorKind::invalid_connection_request: return AppError::invalid_connection_request(std::move(message));
    case AppErrorKind::remote_api: return AppError::remote_api(std::move(message));
    case AppErrorKind::authentication_required:
    case AppErrorKind::session_expired:
    case AppErrorKind::device_recovery_unavailable:
    case AppErrorKind::remote_unavailable: break;
  }
  return AppError::authentication_required();  // unreachable: those kinds carry no message
}

}  // namespace

AppError without_secrets(AppError error, std::initializer_list<std::string_view> secrets) {
  if (!error.has_message()) return error;
  std::string message = error.message();
  bool changed = false;
  for (std::string_view secret : secrets) {
    if (secret.empty()) continue;
    for (auto at = message.find(secret); at != std::string::npos; at = message.find(secret, at + redacted_marker.size())) {
      message.replace(at, secret.size(), redacted_marker);
      changed = true;
    }
  }
  return changed ? with_message(error.kind(), std::move(message)) : error;
}

}  // namespace brenvoly
