#include "commands/recovery_commands.h"

#include <optional>
#include <string>

#include "api/app_error.h"
#include "auth/auth_state.h"
#include "lib/app_handle.h"
#include "lib/managed_states.h"
#include "recovery/recover_device_command.h"
#include "recovery/recovery_cleanup.h"

namespace brenvoly {

Task<CommandAnswer> auth_recover_device_command(AppHandle& app, CommandArguments) {
  AuthState& auth = app.states().auth;
  // Recovery presents the saved refresh token and rewrites the device entries: it must not
  // overlap a restore or a sign-in doing the same.
  const auto outcome = co_await app.runtime().run_blocking([&] {
    const AccountFlowLock lock = auth.lock_account_flows();
    return auth_recover_device(app.credential_store(), auth);
  });
  if (!outcome) co_return app_error_failure(outcome.error());
  co_return write_auth_snapshot(*outcome);
}

Task<CommandAnswer> remote_recovery_revoke_sessions_command(AppHandle& app, CommandArguments arguments) {
  const auto token = access_token(app.states().auth);
  if (!token) co_return app_error_failure(token.error());
  const auto& device_id = arguments.get<std::optional<std::string>>("publicDeviceId");
  const auto cleanup = co_await app.runtime().run_blocking([&] {
    return revoke_recovery_sessions(token->view(),
                                    device_id ? std::optional<std::string_view>(*device_id) : std::nullopt);
  });
  if (!cleanup) co_return app_error_failure(cleanup.error());
  co_return write_recovery_cleanup_out(*cleanup);
}

}  // namespace brenvoly
