#pragma once
// The settings file "remote-settings.json" and the two settings commands. Failures are
// plain texts ("settings_write_failed: ..."), not AppError.

#include <filesystem>
#include <string>

#include "lib/expected.h"
#include "platform/file_operations.h"
#include "settings/remote_settings.h"

namespace brenvoly {

class Autostart;

using SettingsResult = expected<RemoteSettings, std::string>;

// The settings file's full path, or the path resolver's error text. Creates nothing.
expected<std::filesystem::path, std::string> settings_file_path();
// A missing file gives the default record; otherwise the normalised record or an error text.
SettingsResult read_settings_file(const std::filesystem::path& path,
                                  FileOperations& files = system_file_operations());

SettingsResult remote_settings_get();
// Normalises, applies startWithWindows to the start-at-sign-in registration, saves
// atomically, and rolls the registration back when the file cannot be written.
SettingsResult remote_settings_update(Autostart& autostart, RemoteSettings settings);

// remote_settings_update's work on a given settings file. The file is replaced by one
// rename of a flushed temporary file, so at no moment is it missing or half written.
SettingsResult save_remote_settings(Autostart& autostart, RemoteSettings settings,
                                    const std::filesystem::path& path, FileOperations& files);

}  // namespace brenvoly
