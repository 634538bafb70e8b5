#pragma once
// The settings file "remote-settings.json" and the two settings commands. Failures are
// plain texts ("settings_write_failed: ..."), not AppError.

#include <filesystem>
#include <string>

#include "lib/expected.h"
#include "settings/remote_settings.h"

namespace brenvoly {

class Autostart;

using SettingsResult = expected<RemoteSettings, std::string>;

// The settings file's full path, or the path resolver's error text. Creates nothing.
expected<std::filesystem::path, std::string> settings_file_path();
// A missing file gives the default record; otherwise the normalised record or an error text.
SettingsResult read_settings_file(const std::filesystem::path& path);

SettingsResult remote_settings_get();
// Normalises, applies startWithWindows to the start-at-sign-in registration, saves
// atomically, and rolls the registration back when the file cannot be written.
SettingsResult remote_settings_update(Autostart& autostart, RemoteSettings settings);

}  // namespace brenvoly
