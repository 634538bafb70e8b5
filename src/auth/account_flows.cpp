#include "auth/account_flows.h"

#include "api/api_client.h"
#include "api/service_endpoint.h"
#include "auth/account_requests.h"
#include "auth/credential_keys.h"
#include "auth/credentials.h"
#include "auth/device_credentials.h"
#include "auth/device_registration.h"
#include "auth/email_normalization.h"
#include "auth/secret_redaction.h"
#include "auth/session_renewal.h"
#include "lib/unicode_text.h"

namespace brenvoly {
namespace {

HttpClient account_client() { return build_api_client(service_endpoint().client_options); }

// Sets up this device with the new access token and stores the session.
expected<AuthSnapshot, AppError> finish_session(CredentialStore& store, AuthState& auth, HttpClient& client,
                                                SecretText access, std::string_view refresh, std::string email) {
  auto device = ensure_device_registration(store, access.view(), client);
  if (!device) {
    const AppError error = without_secrets(std::move(device).error(), {access.view(), refresh});
    return unexpected(AppError::device_registration(user_error_message(error)));
  }
  store_session(auth, std::move(email), std::move(*device), std::move(access));
  return read_auth_snapshot(auth);
}

expected<void, AppError> write_secret(CredentialStore& store, std::string_view key, std::string_view secret) {
  auto written = write_credential(store, key, secret);
  if (!written) return unexpected(without_secrets(std::move(written).error(), {secret}));
  return {};
}

}  // namespace

expected<AuthSnapshot, AppError> sign_in(CredentialStore& store, AuthState& auth, std::string_view email,
                                         SecretText password) {
  std::string normalized = normalize_email(email);
  HttpClient client = account_client();
  auto tokens = request_sign_in(client, normalized, password.view());
  password.wipe();
  if (!tokens) return unexpected(to_login_error(std::move(tokens).error()));
  SecretText access(std::move(tokens->access_token));
  const SecretText refresh(std::move(tokens->refresh_token));
  if (auto written = write_secret(store, credential_keys::refresh_token, refresh.view()); !written) {
    return unexpected(std::move(written).error());
  }
  if (auto written = write_credential(store, credential_keys::account_email, normalized); !written) {
    return unexpected(without_secrets(std::move(written).error(), {refresh.view()}));
  }
  return finish_session(store, auth, client, std::move(access), refresh.view(), std::move(normalized));
}

expected<void, AppError> sign_up(CredentialStore& store, SignUpForm form) {
  const std::string email = normalize_email(form.email);
  // The body writer replaces bytes that are not UTF-8.
  const SignUpRequest request{trim_white_space(form.first_name), trim_white_space(form.last_name), email,
                              form.password.view()};
  HttpClient client = account_client();
  auto created = request_sign_up(client, request);
  form.password.wipe();
  if (!created) return unexpected(AppError::login(user_error_message(std::move(created).error())));
  return delete_device_credentials(store);
}

expected<AuthSnapshot, AppError> restore_session(CredentialStore& store, AuthState& auth) {
  HttpClient client = account_client();
  auto renewed = renew_saved_session(store, auth, client);
  if (!renewed) {
    if (renewed.error().step == RenewalFailureStep::signed_out) return signed_out_snapshot;
    return unexpected(std::move(renewed).error().error);
  }
  return finish_session(store, auth, client, std::move(renewed->access), renewed->refresh.view(),
                        std::move(renewed->email));
}

expected<AuthSnapshot, AppError> sign_out(CredentialStore& store, AuthState& auth) {
  auto saved_token = read_credential(store, credential_keys::refresh_token);
  if (!saved_token) return unexpected(std::move(saved_token).error());
  if (*saved_token) {
    const SecretText refresh(std::move(**saved_token));
    HttpClient client = account_client();
    send_sign_out_notice(client, refresh.view());
  }
  if (auto deleted = delete_account_credentials(store); !deleted) return unexpected(std::move(deleted).error());
  clear_session(auth);
  return signed_out_snapshot;
}

}  // namespace brenvoly
