#pragma once
// The synchronous commands of the application shell: host lifecycle, this device, the
// settings and the front end's diagnostic records.

#include "commands/command_answer.h"

namespace brenvoly {

class AppHandle;
class CommandArguments;

CommandAnswer is_host_background_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer host_lifecycle_polling_allowed_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer get_local_device_info_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer remote_settings_get_command(AppHandle& app, const CommandArguments& arguments);
CommandAnswer remote_settings_update_command(AppHandle& app, const CommandArguments& arguments);
// Takes the details over.
CommandAnswer remote_runtime_diagnostic_command(AppHandle& app, CommandArguments& arguments);

}  // namespace brenvoly
