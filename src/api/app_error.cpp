#include "api/app_error.h"

#include <array>
#include <nlohmann/json.hpp>

namespace brenvoly {
namespace {

struct KindText {
  std::string_view name;
  bool carries_message;
  // For kinds with a message, the prefix before it; otherwise the whole text.
  std::string_view display;
};

constexpr std::array<KindText, 13> kind_texts{{
    {"authentication_required", false, "Authentication is required."},
    {"session_expired", false, "The saved session is no longer valid."},
    {"network", true, "The Brenvoly service could not be reached: "},
    {"api", true, "Brenvoly rejected the request: "},
    {"login", true, "Login failed: "},
    {"device_registration", true, "Device registration failed: "},
    {"credential", true, "Secure credential storage failed: "},
    {"invalid_response", true, "The server returned an invalid response: "},
    {"device", true, "Local device information could not be prepared: "},
    {"device_recovery_unavailable", false, "The previous device could not be recovered for this account."},
    {"remote_unavailable", false, "Remote relay service is not available on staging."},
    {"invalid_connection_request", true, "Invalid connection request: "},
    {"remote_api", true, "Remote API request failed: "},
}};

const KindText& text_of(AppErrorKind kind) { return kind_texts[static_cast<std::size_t>(kind)]; }

constexpr std::string_view unreachable_server =
    "Brenvoly could not reach the server. Check your connection and try again.";

}  // namespace

bool AppError::has_message() const { return text_of(kind_).carries_message; }

std::string_view app_error_kind_name(AppErrorKind kind) { return text_of(kind).name; }

std::string serialize_app_error(const AppError& error) {
  const KindText& text = text_of(error.kind());
  // Built by hand so that "kind" precedes "message" whatever the JSON object's key order.
  std::string out = R"({"kind":)" + nlohmann::json(text.name).dump();
  if (text.carries_message) {
    out += R"(,"message":)";
    out += nlohmann::json(error.message()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  out += '}';
  return out;
}

std::string display_app_error(const AppError& error) {
  const KindText& text = text_of(error.kind());
  std::string out(text.display);
  if (text.carries_message) out += error.message();
  return out;
}

std::string user_error_message(AppError error) {
  switch (error.kind()) {
    case AppErrorKind::session_expired:
      return "Your sign-in session expired before device setup completed. Sign in again.";
    case AppErrorKind::network:
      return std::string(unreachable_server);
    case AppErrorKind::api:
    case AppErrorKind::invalid_response:
    case AppErrorKind::device:
      return error.message();
    default:
      return display_app_error(error);
  }
}

AppError to_login_error(AppError error) {
  switch (error.kind()) {
    case AppErrorKind::session_expired:
      return AppError::login("The email or password is incorrect.");
    case AppErrorKind::network:
      return AppError::login(std::string(unreachable_server));
    default:
      return AppError::login(user_error_message(std::move(error)));
  }
}

}  // namespace brenvoly
