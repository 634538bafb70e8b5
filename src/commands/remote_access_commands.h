#pragma once
// The synchronous commands of remote access: remembering the partner last asked for.

#include "commands/command_answer.h"

namespace brenvoly {

class AppHandle;
class CommandArguments;

CommandAnswer remote_target_remember_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer remote_target_remembered_command(AppHandle& app, const CommandArguments& arguments);

}  // namespace brenvoly
