#pragma once
// The session commands of remote access: the account's sessions, the end of one session and
// the revocation of all, the last two tearing down the live session on this computer first.

#include <string>
#include <string_view>
#include <vector>

#include "commands/command_answer.h"
#include "commands/command_arguments.h"
#include "lib/runtime.h"

namespace brenvoly {

class AppHandle;

// Whether ending `session_id` tears down what runs on this computer: when no signalling session
// is bound or starting, or it is among them. A stale entry of the Sessions page must not stop
// the current session, nor one whose signalling is still starting.
bool ends_live_session(const std::vector<std::string>& live_session_ids, std::string_view session_id);

Task<CommandAnswer> remote_sessions_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_session_disconnect_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> remote_sessions_revoke_all_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
