#include "recovery/recover_device_command.h"

#include <utility>

#include "api/api_client.h"
#include "api/service_endpoint.h"
#include "auth/secret_redaction.h"
#include "auth/session_renewal.h"
#include "recovery/device_recovery.h"

namespace brenvoly {

expected<AuthSnapshot, AppError> auth_recover_device(CredentialStore& store, AuthState& auth) {
  HttpClient client = build_api_client(service_endpoint().client_options);
  auto renewed = renew_saved_session(store, auth, client);
  if (!renewed) {
    RenewalFailure failure = std::move(renewed).error();
    if (failure.step == RenewalFailureStep::exchange) {
      return unexpected(AppError::device_registration(user_error_message(failure.error)));
    }
    return unexpected(std::move(failure.error));
  }

  auto device = recover_device(store, renewed->access.view());
  if (!device) {
    const AppError error =
        without_secrets(std::move(device).error(), {renewed->access.view(), renewed->refresh.view()});
    return unexpected(AppError::device_registration(user_error_message(error)));
  }
  store_session(auth, std::move(renewed->email), std::move(*device), std::move(renewed->access));
  return read_auth_snapshot(auth);
}

}  // namespace brenvoly
