#include "commands/remote_session_commands.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "commands/remote_command_frame.h"
#include "remote_api/session_records.h"
#include "signaling/live_session_teardown.h"
#include "signaling/signaling_state.h"

namespace brenvoly {

bool ends_live_session(const std::vector<std::string>& live_session_ids, std::string_view session_id) {
  return live_session_ids.empty() || std::ranges::find(live_session_ids, session_id) != live_session_ids.end();
}

Task<CommandAnswer> remote_sessions_command(AppHandle& app, CommandArguments) {
  co_return co_await run_remote_command(app, DeviceProofUse::none, [](const RemoteCallContext& context) {
    return relay_call<std::vector<SessionOut>>(context, RemoteCall{HttpMethod::get, "sessions"});
  });
}

// The sign-in is checked before the live session is touched: a caller without a session must
// not be able to stop one.
Task<CommandAnswer> remote_session_disconnect_command(AppHandle& app, CommandArguments arguments) {
  const std::string& session_id = arguments.get<std::string>("sessionId");
  const std::string& end_reason = arguments.get<std::string>("endReason");
  auto token = access_token(app.states().auth);
  if (!token) co_return app_error_failure(token.error());
  const auto live = co_await live_signaling_session_ids(app.states().signaling);
  if (ends_live_session(live, session_id)) co_await teardown_live_session(app);
  co_return co_await run_remote_calls(app, std::move(*token), DeviceProofUse::read, [&](const RemoteCallContext& context) {
    return relay_call<SessionOut>(context, call_with_parameter(HttpMethod::post, "sessions/", session_id, "/disconnect",
                                                               nlohmann::json{{"end_reason", end_reason}}));
  });
}

Task<CommandAnswer> remote_sessions_revoke_all_command(AppHandle& app, CommandArguments) {
  auto token = access_token(app.states().auth);
  if (!token) co_return app_error_failure(token.error());
  co_await teardown_live_session(app);
  co_return co_await run_remote_calls(app, std::move(*token), DeviceProofUse::read, [](const RemoteCallContext& context) {
    return relay_call<RevokeAllOut>(context, RemoteCall{HttpMethod::post, "sessions/revoke-all", nlohmann::json::object()});
  });
}

}  // namespace brenvoly
