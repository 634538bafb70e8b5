#include "commands/account_commands.h"

#include "api/app_error.h"
#include "auth/account_flows.h"
#include "auth/auth_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "signaling/live_session_teardown.h"

namespace brenvoly {
namespace {

CommandAnswer snapshot_answer(const expected<AuthSnapshot, AppError>& outcome) {
  if (!outcome) return app_error_failure(outcome.error());
  return write_auth_snapshot(*outcome);
}

}  // namespace

SecretText take_secret_argument(CommandArguments& arguments, std::string_view key) {
  return SecretText(arguments.take<std::string>(key));
}

Task<CommandAnswer> auth_signup_command(AppHandle& app, CommandArguments arguments) {
  AuthState& auth = app.states().auth;
  SignUpForm form{arguments.take<std::string>("firstName"), arguments.take<std::string>("lastName"),
                  arguments.take<std::string>("email"), take_secret_argument(arguments, "password")};
  const auto outcome = co_await app.runtime().run_blocking([&] {
    // Sign-up forgets the device identity that a sign-in, restore or recovery may be saving.
    const AccountFlowLock lock = auth.lock_account_flows();
    return sign_up(app.credential_store(), std::move(form));
  });
  if (!outcome) co_return app_error_failure(outcome.error());
  co_return null_answer();
}

Task<CommandAnswer> auth_login_command(AppHandle& app, CommandArguments arguments) {
  AuthState& auth = app.states().auth;
  const std::string email = arguments.take<std::string>("email");
  SecretText password = take_secret_argument(arguments, "password");
  co_return snapshot_answer(co_await app.runtime().run_blocking([&] {
    const AccountFlowLock lock = auth.lock_account_flows();
    return sign_in(app.credential_store(), auth, email, std::move(password));
  }));
}

Task<CommandAnswer> auth_restore_command(AppHandle& app, CommandArguments) {
  AuthState& auth = app.states().auth;
  co_return snapshot_answer(co_await app.runtime().run_blocking([&]() -> expected<AuthSnapshot, AppError> {
    const auto generation = auth.session_generation();
    const AccountFlowLock lock = auth.lock_account_flows();
    // The flow we waited behind has just stored a session: exchanging the refresh token again
    // would only rotate it once more.
    if (lock.waited() && auth.session_generation() != generation) {
      AuthSnapshot current = read_auth_snapshot(auth);
      if (current.authenticated) return current;
    }
    return restore_session(app.credential_store(), auth);
  }));
}

Task<CommandAnswer> auth_logout_command(AppHandle& app, CommandArguments) {
  co_await teardown_live_session(app);
  AuthState& auth = app.states().auth;
  co_return snapshot_answer(co_await app.runtime().run_blocking([&] {
    // A restore, sign-in or recovery under way finishes first: otherwise it would save its
    // tokens and store its session after the sign-out had forgotten them.
    const AccountFlowLock lock = auth.lock_account_flows();
    return sign_out(app.credential_store(), auth);
  }));
}

Task<CommandAnswer> auth_snapshot_command(AppHandle& app, CommandArguments) {
  co_return write_auth_snapshot(read_auth_snapshot(app.states().auth));
}

Task<CommandAnswer> get_registered_device_info_command(AppHandle& app, CommandArguments) {
  const AuthSnapshot snapshot = read_auth_snapshot(app.states().auth);
  if (!snapshot.device) co_return app_error_failure(AppError::authentication_required());
  co_return device_info_to_json(*snapshot.device);
}

}  // namespace brenvoly
