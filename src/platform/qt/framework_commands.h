#pragma once
// The framework's own "plugin:" commands that pages use: windows (create, list, show, hide,
// close, focus, centre, size, position, always on top, minimise, queries), the primary
// monitor, event listening and the link opener. The permission check has already passed.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "commands/command_answer.h"

namespace brenvoly {

class QtShell;
class ShellWindow;

// Answers the call on the main thread; a command the shell does not implement is not found.
// The argument values are taken over, not copied.
CommandAnswer run_framework_command(QtShell& shell, ShellWindow& caller, std::string_view command,
                                    nlohmann::json arguments);

}  // namespace brenvoly
