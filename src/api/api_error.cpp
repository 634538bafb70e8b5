#include "api/api_error.h"

#include "api/error_body.h"
#include "api/server_message.h"

namespace brenvoly {

AppError api_error_from_response(HttpResponse response) {
  if (response.status == 401) return AppError::session_expired();
  if (auto message = extract_server_message(error_body_text(response))) return AppError::api(std::move(*message));
  return AppError::api(std::string(status_failure_message(response.status)));
}

std::string_view status_failure_message(std::uint16_t status) {
  switch (status) {
    case 403:
      return "This account is not currently allowed to sign in.";
    case 422:
      return "The submitted information is invalid.";
    case 429:
      return "Too many attempts. Please wait and try again.";
    default:
      break;
  }
  if (status >= 500 && status <= 599) return "Brenvoly is temporarily unavailable. Please try again later.";
  return "Brenvoly could not complete the request.";
}

}  // namespace brenvoly
