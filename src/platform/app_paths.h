#pragma once
// Where the application keeps its per-user files; the one place that knows these folders.

#include <filesystem>
#include <optional>
#include <string>

#include "lib/expected.h"

namespace brenvoly {

// The roaming application-data folder of the application: $XDG_CONFIG_HOME (default
// ~/.config) joined with the application identifier. Fails with "unknown path" when
// neither XDG_CONFIG_HOME nor HOME is set. Creates nothing.
expected<std::filesystem::path, std::string> app_config_folder();
// The desktop's per-user autostart folder: $XDG_CONFIG_HOME/autostart, same rules and error.
expected<std::filesystem::path, std::string> autostart_folder();

// The local application-data root (LOCALAPPDATA when set, else $XDG_STATE_HOME, default
// ~/.local/state); none when no folder can be named. The logs lie in
// <root>/com.halvorinex.remote/logs. Creates nothing.
std::optional<std::filesystem::path> local_app_data_root();
std::optional<std::filesystem::path> app_logs_folder();

}  // namespace brenvoly
