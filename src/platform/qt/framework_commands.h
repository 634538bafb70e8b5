#pragma once
// The framework's own "plugin:" commands that pages use: windows (create, list, show, hide,
// close, focus, centre, size, position, always on top, minimise, queries), the primary
// monitor, event listening and the link opener. The permission check has already passed.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "commands/command_call.h"

namespace brenvoly {

class QtShell;
class ShellWindow;

// Runs on the main thread and answers through `reply`, at once or, for a window's close, once
// the window has gone; a command the shell does not implement is not found. The argument
// values are taken over, not copied.
void run_framework_command(QtShell& shell, ShellWindow& caller, std::string_view command, nlohmann::json arguments,
                           const CommandReply& reply);

}  // namespace brenvoly
