#include "recovery/recover_device_command.h"

#include <string>

#include "api/api_client.h"
#include "api/service_endpoint.h"
#include "auth/account_requests.h"
#include "auth/credential_keys.h"
#include "auth/credentials.h"
#include "auth/secret_redaction.h"
#include "lib/secret_text.h"
#include "recovery/device_recovery.h"

namespace brenvoly {

expected<AuthSnapshot, AppError> auth_recover_device(CredentialStore& store, AuthState& auth) {
  auto saved_token = read_credential(store, credential_keys::refresh_token);
  if (!saved_token) return unexpected(std::move(saved_token).error());
  if (!*saved_token) return unexpected(AppError::authentication_required());
  const SecretText refresh(std::move(**saved_token));
  auto email = read_credential(store, credential_keys::account_email);
  if (!email) return unexpected(without_secrets(std::move(email).error(), {refresh.view()}));

  HttpClient client = build_api_client(service_endpoint().client_options);
  auto tokens = refresh_account_tokens(client, refresh.view());
  if (!tokens) {
    if (tokens.error().kind() != AppErrorKind::session_expired) {
      const AppError error = without_secrets(std::move(tokens).error(), {refresh.view()});
      return unexpected(AppError::device_registration(user_error_message(error)));
    }
    if (auto deleted = delete_account_credentials(store); !deleted) {
      return unexpected(without_secrets(std::move(deleted).error(), {refresh.view()}));
    }
    clear_session(auth);
    return unexpected(AppError::session_expired());
  }

  SecretText access(std::move(tokens->access_token));
  const SecretText rotated(std::move(tokens->refresh_token));
  if (auto written = write_credential(store, credential_keys::refresh_token, rotated.view()); !written) {
    return unexpected(without_secrets(std::move(written).error(), {rotated.view(), access.view()}));
  }

  auto device = recover_device(store, access.view());
  if (!device) {
    const AppError error = without_secrets(std::move(device).error(), {access.view(), rotated.view()});
    return unexpected(AppError::device_registration(user_error_message(error)));
  }
  store_session(auth, email->value_or(std::string()), std::move(*device), std::move(access));
  return read_auth_snapshot(auth);
}

}  // namespace brenvoly
