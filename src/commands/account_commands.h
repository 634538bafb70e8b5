#pragma once
// The account commands: sign-up, sign-in, sign-out, session restore and the two read-only
// views of the session.

#include "commands/command_answer.h"
#include <string_view>

#include "commands/command_arguments.h"
#include "lib/runtime.h"
#include "lib/secret_text.h"

namespace brenvoly {

class AppHandle;

// The text argument taken out of the arguments into a secret: the text the call brought is
// moved, not copied, and the secret wipes it, so no unwiped copy stays with the call while the
// command runs.
SecretText take_secret_argument(CommandArguments& arguments, std::string_view key);

Task<CommandAnswer> auth_signup_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_login_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_logout_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_restore_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> auth_snapshot_command(AppHandle& app, CommandArguments arguments);
Task<CommandAnswer> get_registered_device_info_command(AppHandle& app, CommandArguments arguments);

}  // namespace brenvoly
