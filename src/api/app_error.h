#pragma once
// The one error type of the back end's commands.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace brenvoly {

enum class AppErrorKind {
  authentication_required,
  session_expired,
  network,
  api,
  login,
  device_registration,
  credential,
  invalid_response,
  device,
  device_recovery_unavailable,
  remote_unavailable,
  invalid_connection_request,
  remote_api,
};

class AppError {
 public:
  // Kinds without a message: authentication_required, session_expired,
  // device_recovery_unavailable, remote_unavailable.
  static AppError authentication_required() { return AppError(AppErrorKind::authentication_required, {}); }
  static AppError session_expired() { return AppError(AppErrorKind::session_expired, {}); }
  static AppError device_recovery_unavailable() { return AppError(AppErrorKind::device_recovery_unavailable, {}); }
  static AppError remote_unavailable() { return AppError(AppErrorKind::remote_unavailable, {}); }

  static AppError network(std::string message) { return AppError(AppErrorKind::network, std::move(message)); }
  static AppError api(std::string message) { return AppError(AppErrorKind::api, std::move(message)); }
  static AppError login(std::string message) { return AppError(AppErrorKind::login, std::move(message)); }
  static AppError device_registration(std::string message) {
    return AppError(AppErrorKind::device_registration, std::move(message));
  }
  static AppError credential(std::string message) { return AppError(AppErrorKind::credential, std::move(message)); }
  static AppError invalid_response(std::string message) {
    return AppError(AppErrorKind::invalid_response, std::move(message));
  }
  static AppError device(std::string message) { return AppError(AppErrorKind::device, std::move(message)); }
  static AppError invalid_connection_request(std::string message) {
    return AppError(AppErrorKind::invalid_connection_request, std::move(message));
  }
  static AppError remote_api(std::string message) { return AppError(AppErrorKind::remote_api, std::move(message)); }

  AppErrorKind kind() const { return kind_; }
  bool has_message() const;
  // Empty for the kinds that carry none.
  const std::string& message() const { return message_; }

  friend bool operator==(const AppError&, const AppError&) = default;

 private:
  AppError(AppErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  AppErrorKind kind_;
  std::string message_;
};

std::string_view app_error_kind_name(AppErrorKind kind);

// {"kind": ...} or {"kind": ..., "message": ...}, keys in that order.
std::string serialize_app_error(const AppError& error);
std::string display_app_error(const AppError& error);
std::string user_error_message(AppError error);
AppError to_login_error(AppError error);

}  // namespace brenvoly
