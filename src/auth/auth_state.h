#pragma once
// The back end's memory of the signed-in account: at most one session (e-mail, this
// computer's registered device record, access token). The lock is held only to copy or
// replace the session, never across a service call or a wait.

#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "api/app_error.h"
#include "auth/device_info.h"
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

// Held by a flow that exchanges the saved refresh token or sets up this device, for the
// whole flow. The flows run on the blocking pool, so a flow that waits blocks a pool thread,
// never a worker.
class AccountFlowLock {
 public:
  explicit AccountFlowLock(std::mutex& mutex);
  // True when another flow held the lock as this one asked for it.
  bool waited() const { return waited_; }

 private:
  std::unique_lock<std::mutex> lock_;
  bool waited_;
};

class AuthState {
 public:
  // Restore, sign-in, recovery, sign-out and sign-up take it, so that two of them never present
  // the same refresh token or register the device twice, and a session or device identity one
  // of them saves is never left behind by another that forgets it.
  AccountFlowLock lock_account_flows() { return AccountFlowLock(account_flow_mutex_); }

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
  std::mutex account_flow_mutex_;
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
