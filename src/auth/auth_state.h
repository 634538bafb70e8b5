#pragma once
// The managed state of the account session. Sign-in does not exist in this build yet, so
// no session is ever held.

namespace brenvoly {

struct AuthState {};

}  // namespace brenvoly
