#include "settings/settings_file.h"

#include <string_view>
#include <utility>

#include "lib/utf8.h"
#include "platform/app_paths.h"
#include "platform/autostart.h"

namespace brenvoly {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view settings_file_name = "remote-settings.json";

using StepResult = expected<void, std::string>;

std::string with_system_text(std::string_view prefix, const std::error_code& error) {
  return std::string(prefix) + error.message();
}

// "remote-settings.json" -> "remote-settings.json.tmp" and the like.
fs::path companion(fs::path file, std::string_view extension) { return file.replace_extension(extension); }

StepResult register_start_at_sign_in(Autostart& autostart, bool enabled) {
  return enabled ? autostart.enable() : autostart.disable();
}

// The old file stays in place until one rename swaps in the flushed new one; the backup
// is a second name for the old content, for as long as the swap is under way.
StepResult write_settings_file(const fs::path& file, std::string_view text, FileOperations& files) {
  const fs::path folder = file.parent_path();
  if (folder.empty()) return unexpected(std::string("settings_directory_missing"));
  if (auto created = files.create_folders(folder); !created) {
    return unexpected(with_system_text("settings_directory_failed: ", created.error()));
  }
  const fs::path temporary = companion(file, ".json.tmp");
  const fs::path backup = companion(file, ".json.bak");
  if (auto written = files.write_durably(temporary, text); !written) {
    return unexpected(with_system_text("settings_write_failed: ", written.error()));
  }
  if (auto removed = files.remove(backup); !removed) {
    return unexpected(with_system_text("settings_backup_cleanup_failed: ", removed.error()));
  }
  if (files.exists(file)) {
    if (auto kept = files.keep_copy(file, backup); !kept) {
      return unexpected(with_system_text("settings_backup_failed: ", kept.error()));
    }
  }
  if (auto replaced = files.replace(temporary, file); !replaced) {
    // The old file never left its place; only the companions are cleared (best effort).
    (void)files.remove(temporary);
    (void)files.remove(backup);
    return unexpected(with_system_text("settings_commit_failed: ", replaced.error()));
  }
  // A backup left behind is harmless: the next save removes it first.
  (void)files.remove(backup);
  return {};
}

}  // namespace

expected<fs::path, std::string> settings_file_path() {
  auto folder = app_config_folder();
  if (!folder) return unexpected(std::move(folder).error());
  return *folder / settings_file_name;
}

SettingsResult read_settings_file(const fs::path& path, FileOperations& files) {
  if (!files.exists(path)) return RemoteSettings{};
  auto bytes = files.read(path);
  if (!bytes) return unexpected(with_system_text("settings_read_failed: ", bytes.error()));
  if (!is_valid_utf8(*bytes)) {
    return unexpected(with_system_text("settings_read_failed: ", std::make_error_code(std::errc::illegal_byte_sequence)));
  }
  auto record = read_remote_settings_fields(*bytes);
  if (!record) return unexpected("settings_invalid: " + record.error());
  return normalize_remote_settings(*record);
}

SettingsResult remote_settings_get() {
  auto path = settings_file_path();
  if (!path) return unexpected(std::move(path).error());
  return read_settings_file(*path);
}

SettingsResult remote_settings_update(Autostart& autostart, RemoteSettings settings) {
  auto path = settings_file_path();
  if (!path) return unexpected(std::move(path).error());
  return save_remote_settings(autostart, settings, *path, system_file_operations());
}

SettingsResult save_remote_settings(Autostart& autostart, RemoteSettings settings, const fs::path& path,
                                    FileOperations& files) {
  settings = normalize_remote_settings(settings);
  const SettingsResult stored = read_settings_file(path, files);
  if (!stored) return unexpected(stored.error());
  if (auto applied = register_start_at_sign_in(autostart, settings.startWithWindows); !applied) {
    return unexpected("autostart_update_failed: " + applied.error());
  }
  if (auto written = write_settings_file(path, remote_settings_to_indented_json(settings), files); !written) {
    std::string error = std::move(written).error();
    if (auto restored = register_start_at_sign_in(autostart, stored->startWithWindows); !restored) {
      error += "; autostart_rollback_failed: " + restored.error();
    }
    return unexpected(std::move(error));
  }
  return settings;
}

}  // namespace brenvoly
