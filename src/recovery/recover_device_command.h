#pragma once
// The way out when this computer's saved device identity cannot be verified: sign the account
// in again from the saved refresh token, as session restore does, then recover the device
// instead of verifying it. Blocks on the service and the credential store: run it on the
// blocking pool with the account flow lock held.

#include "api/app_error.h"
#include "auth/auth_state.h"
#include "lib/expected.h"

namespace brenvoly {

class CredentialStore;

// Nothing saved is authentication_required and a refused refresh token session_expired (the
// account's saved credentials forgotten, the session cleared); any other failure of the
// exchange or of the recovery is device_registration. Only full success stores a session.
expected<AuthSnapshot, AppError> auth_recover_device(CredentialStore& store, AuthState& auth);

}  // namespace brenvoly
