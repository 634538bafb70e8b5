#pragma once
// The back end's memory of the signed-in account: at most one session (e-mail, this
// computer's registered device record, access token). The lock is held only to copy or
// replace the session, never across a service call or a wait.

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>

#include "api/app_error.h"
#include "auth/device_info.h"
#include "lib/async_mutex.h"
#include "lib/expected.h"
#include "lib/secret_text.h"

namespace brenvoly {

struct AuthSession {
  SecretText email;
  DeviceInfo device;
  SecretText access_token;
};

struct AuthSnapshot {
  bool authenticated = false;
  std::optional<std::string> email;
  std::optional<DeviceInfo> device;
  friend bool operator==(const AuthSnapshot&, const AuthSnapshot&) = default;
};

class AuthState {
 public:
  // Held by every flow that exchanges the saved refresh token or sets up this device (restore,
  // the device step of sign-in, recovery), so that two of them never present the same token or
  // register the device twice.
  AsyncMutex& account_flow_lock() { return account_flow_lock_; }

  // Counts every store and clear; a flow that waited for the lock compares it to see whether
  // another flow changed the session meanwhile.
  std::uint64_t session_generation() const;

 private:
  friend expected<SecretText, AppError> access_token(const AuthState& state);
  friend void store_session(AuthState& state, std::string email, DeviceInfo device, SecretText token);
  friend void clear_session(AuthState& state);
  friend AuthSnapshot read_auth_snapshot(const AuthState& state);

  mutable std::shared_mutex mutex_;
  std::optional<AuthSession> session_;
  std::uint64_t generation_ = 0;
  AsyncMutex account_flow_lock_;
};

// A copy of the session's access token; authentication_required without a session.
expected<SecretText, AppError> access_token(const AuthState& state);

// Replaces any stored session; the replaced one's secrets are wiped.
void store_session(AuthState& state, std::string email, DeviceInfo device, SecretText token);

void clear_session(AuthState& state);

AuthSnapshot read_auth_snapshot(const AuthState& state);

// {"authenticated":...,"email":...,"device":...}; email and device null without a session.
std::string write_auth_snapshot(const AuthSnapshot& snapshot);

inline const AuthSnapshot signed_out_snapshot{};

}  // namespace brenvoly
