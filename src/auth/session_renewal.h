#pragma once
// Turning the saved refresh token into a new access token: the first step of both session
// restore and device recovery. Blocks on the service and the credential store.

#include <string>

#include "api/app_error.h"
#include "api/http_client.h"
#include "auth/auth_state.h"
#include "lib/expected.h"
#include "lib/secret_text.h"

namespace brenvoly {

class CredentialStore;

struct RenewedSession {
  SecretText access;
  SecretText refresh;  // the rotated token, already saved
  std::string email;   // the saved account e-mail, empty when none is saved
};

enum class RenewalFailureStep {
  signed_out,  // nothing saved, or the service refused the saved token
  exchange,    // the service failed otherwise
  store,       // the credential store failed
};

struct RenewalFailure {
  RenewalFailureStep step;
  // signed_out: authentication_required when nothing is saved, session_expired when the token
  // was refused (the account's saved credentials then forgotten and the session cleared).
  // Otherwise the failure itself, with the tokens taken out of its message.
  AppError error;
};

// Reads the saved refresh token and e-mail, exchanges the token and saves the rotated one.
expected<RenewedSession, RenewalFailure> renew_saved_session(CredentialStore& store, AuthState& auth,
                                                             HttpClient& client);

}  // namespace brenvoly
