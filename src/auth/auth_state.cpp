#include "auth/auth_state.h"

#include <mutex>
#include <utility>

#include "auth/device_info_record.h"
#include "json/write.h"

namespace brenvoly {

template <>
struct json::record_descriptor<AuthSnapshot> {
  static constexpr std::string_view name = "AuthSnapshot";
  static constexpr std::tuple fields{
      json::field("authenticated", &AuthSnapshot::authenticated),
      json::field("email", &AuthSnapshot::email),
      json::field("device", &AuthSnapshot::device),
  };
};

AccountFlowLock::AccountFlowLock(std::mutex& mutex) : lock_(mutex, std::try_to_lock), waited_(!lock_.owns_lock()) {
  if (waited_) lock_.lock();
}

std::uint64_t AuthState::session_generation() const {
  std::shared_lock lock(mutex_);
  return generation_;
}

expected<SecretText, AppError> access_token(const AuthState& state) {
  std::shared_lock lock(state.mutex_);
  if (!state.session_) return unexpected(AppError::authentication_required());
  return state.session_->access_token;
}

void store_session(AuthState& state, std::string email, DeviceInfo device, SecretText token) {
  AuthSession session{SecretText(std::move(email)), std::move(device), std::move(token)};
  std::unique_lock lock(state.mutex_);
  state.session_ = std::move(session);  // the replaced session's secrets are wiped here
  ++state.generation_;
}

void clear_session(AuthState& state) {
  std::unique_lock lock(state.mutex_);
  state.session_.reset();
  ++state.generation_;
}

AuthSnapshot read_auth_snapshot(const AuthState& state) {
  std::shared_lock lock(state.mutex_);
  if (!state.session_) return {};
  return {true, std::string(state.session_->email.view()), state.session_->device};
}

std::string write_auth_snapshot(const AuthSnapshot& snapshot) { return json::write_record(snapshot); }

}  // namespace brenvoly
