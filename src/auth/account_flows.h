#pragma once
// The account commands' work against the service and the credential store. Each blocks:
// run it on the blocking pool. Each saves or forgets the account's tokens, the session or this
// device's identity, so its caller holds the account flow lock around it.

#include <string>
#include <string_view>

#include "api/app_error.h"
#include "auth/auth_state.h"
#include "lib/expected.h"
#include "lib/secret_text.h"

namespace brenvoly {

class CredentialStore;

// Signs in with the normalised e-mail, saves the refresh token and the e-mail, sets up this
// device and stores the session. The password is wiped once its request has ended.
expected<AuthSnapshot, AppError> sign_in(CredentialStore& store, AuthState& auth, std::string_view email,
                                         SecretText password);

struct SignUpForm {
  std::string first_name;
  std::string last_name;
  std::string email;
  SecretText password;
};

// Creates the account (without signing in) and forgets this computer's device identity, so the
// next sign-in registers it afresh.
expected<void, AppError> sign_up(CredentialStore& store, SignUpForm form);

// Exchanges the saved refresh token, saves the new one, sets up this device and stores the
// session. Nothing saved, or a refresh token the service refuses: the signed-out snapshot.
expected<AuthSnapshot, AppError> restore_session(CredentialStore& store, AuthState& auth);

// Sends the saved refresh token to the sign-out path, forgets the account's saved credentials
// and the session. The device identity stays.
expected<AuthSnapshot, AppError> sign_out(CredentialStore& store, AuthState& auth);

}  // namespace brenvoly
