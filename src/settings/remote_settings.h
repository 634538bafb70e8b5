#pragma once
// The user's settings: twelve flags and four enumerations, with their JSON forms.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

enum class ThemePreference { system, dark, light };
enum class AccessMode { ask_every_time, access_code, code_and_approval };
enum class QualityProfile { automatic, quality, balanced, low_bandwidth };
enum class VideoAcceleration { automatic, hardware, software };

// Field order is the order of keys in both encodings and of items in the array form.
struct RemoteSettings {
  bool startWithWindows = true;
  bool keepRunningWhenClosed = true;
  bool openMinimized = false;
  bool openMinimizedConfigured = false;
  ThemePreference theme = ThemePreference::system;
  bool remoteAccessEnabled = true;
  AccessMode accessMode = AccessMode::ask_every_time;
  bool lockAfterUnattendedSession = false;
  bool screenView = true;
  bool remoteInput = true;
  bool clipboardText = false;
  bool fileTransfer = false;
  bool screenshots = false;
  bool sessionRecording = false;
  QualityProfile qualityProfile = QualityProfile::automatic;
  VideoAcceleration videoAcceleration = VideoAcceleration::automatic;

  friend bool operator==(const RemoteSettings&, const RemoteSettings&) = default;
};

// Strict reading from one complete JSON text (whitespace only after it); the error is the
// JSON reader's description of the first problem, with its line and column.
expected<RemoteSettings, std::string> read_remote_settings_fields(std::string_view text);
// The same rules over a value the framework has already parsed.
expected<RemoteSettings, std::string> read_remote_settings_value(const nlohmann::json& value);

// Forces the settings that are not available yet to their fixed values; idempotent.
RemoteSettings normalize_remote_settings(RemoteSettings settings);

// Compact JSON, keys in declaration order (command replies).
std::string remote_settings_to_json(const RemoteSettings& settings);
// One field per line, two-space indent, LF separators, no final line feed (the file).
std::string remote_settings_to_indented_json(const RemoteSettings& settings);

}  // namespace brenvoly
