#include "auth/session_renewal.h"

#include "auth/account_requests.h"
#include "auth/credential_keys.h"
#include "auth/credentials.h"
#include "auth/secret_redaction.h"

namespace brenvoly {
namespace {

unexpected<RenewalFailure> fail(RenewalFailureStep step, AppError error) {
  return unexpected(RenewalFailure{step, std::move(error)});
}

}  // namespace

expected<RenewedSession, RenewalFailure> renew_saved_session(CredentialStore& store, AuthState& auth,
                                                             HttpClient& client) {
  auto saved_token = read_credential(store, credential_keys::refresh_token);
  if (!saved_token) return fail(RenewalFailureStep::store, std::move(saved_token).error());
  if (!*saved_token) return fail(RenewalFailureStep::signed_out, AppError::authentication_required());
  const SecretText refresh(std::move(**saved_token));
  auto email = read_credential(store, credential_keys::account_email);
  if (!email) return fail(RenewalFailureStep::store, without_secrets(std::move(email).error(), {refresh.view()}));

  auto tokens = refresh_account_tokens(client, refresh.view());
  if (!tokens && tokens.error().kind() == AppErrorKind::session_expired) {
    if (auto deleted = delete_account_credentials(store); !deleted) {
      return fail(RenewalFailureStep::store, without_secrets(std::move(deleted).error(), {refresh.view()}));
    }
    clear_session(auth);
    return fail(RenewalFailureStep::signed_out, AppError::session_expired());
  }
  if (!tokens) return fail(RenewalFailureStep::exchange, without_secrets(std::move(tokens).error(), {refresh.view()}));

  RenewedSession renewed{SecretText(std::move(tokens->access_token)), SecretText(std::move(tokens->refresh_token)),
                         email->value_or(std::string())};
  if (auto written = write_credential(store, credential_keys::refresh_token, renewed.refresh.view()); !written) {
    return fail(RenewalFailureStep::store,
                without_secrets(std::move(written).error(), {renewed.refresh.view(), renewed.access.view()}));
  }
  return renewed;
}

}  // namespace brenvoly
