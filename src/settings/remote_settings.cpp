#include "settings/remote_settings.h"

#include <array>

#include "json/decode_text.h"
#include "json/decode_value.h"
#include "json/record.h"
#include "json/write.h"

namespace brenvoly {

template <>
struct json::enum_descriptor<ThemePreference> {
  static constexpr std::string_view name = "ThemePreference";
  static constexpr std::array names{
      json::enum_name{ThemePreference::system, "system"},
      json::enum_name{ThemePreference::dark, "dark"},
      json::enum_name{ThemePreference::light, "light"},
  };
};

template <>
struct json::enum_descriptor<AccessMode> {
  static constexpr std::string_view name = "AccessMode";
  static constexpr std::array names{
      json::enum_name{AccessMode::ask_every_time, "ask_every_time"},
      json::enum_name{AccessMode::access_code, "access_code"},
      json::enum_name{AccessMode::code_and_approval, "code_and_approval"},
  };
};

template <>
struct json::enum_descriptor<QualityProfile> {
  static constexpr std::string_view name = "QualityProfile";
  static constexpr std::array names{
      json::enum_name{QualityProfile::automatic, "automatic"},
      json::enum_name{QualityProfile::quality, "quality"},
      json::enum_name{QualityProfile::balanced, "balanced"},
      json::enum_name{QualityProfile::low_bandwidth, "low_bandwidth"},
  };
};

template <>
struct json::enum_descriptor<VideoAcceleration> {
  static constexpr std::string_view name = "VideoAcceleration";
  static constexpr std::array names{
      json::enum_name{VideoAcceleration::automatic, "automatic"},
      json::enum_name{VideoAcceleration::hardware, "hardware"},
      json::enum_name{VideoAcceleration::software, "software"},
  };
};

// Every field may be left out (it keeps its default), also at the end of the array form.
template <>
struct json::record_descriptor<RemoteSettings> {
  static constexpr std::string_view name = "RemoteSettings";
  static constexpr bool reject_unknown_fields = true;
  static constexpr std::tuple fields{
      json::field("startWithWindows", &RemoteSettings::startWithWindows, json::defaulted),
      json::field("keepRunningWhenClosed", &RemoteSettings::keepRunningWhenClosed, json::defaulted),
      json::field("openMinimized", &RemoteSettings::openMinimized, json::defaulted),
      json::field("openMinimizedConfigured", &RemoteSettings::openMinimizedConfigured, json::defaulted),
      json::field("theme", &RemoteSettings::theme, json::defaulted),
      json::field("remoteAccessEnabled", &RemoteSettings::remoteAccessEnabled, json::defaulted),
      json::field("accessMode", &RemoteSettings::accessMode, json::defaulted),
      json::field("lockAfterUnattendedSession", &RemoteSettings::lockAfterUnattendedSession, json::defaulted),
      json::field("screenView", &RemoteSettings::screenView, json::defaulted),
      json::field("remoteInput", &RemoteSettings::remoteInput, json::defaulted),
      json::field("clipboardText", &RemoteSettings::clipboardText, json::defaulted),
      json::field("fileTransfer", &RemoteSettings::fileTransfer, json::defaulted),
      json::field("screenshots", &RemoteSettings::screenshots, json::defaulted),
      json::field("sessionRecording", &RemoteSettings::sessionRecording, json::defaulted),
      json::field("qualityProfile", &RemoteSettings::qualityProfile, json::defaulted),
      json::field("videoAcceleration", &RemoteSettings::videoAcceleration, json::defaulted),
  };
};

expected<RemoteSettings, std::string> read_remote_settings_fields(std::string_view text) {
  return json::decode_record<RemoteSettings>(text);
}

expected<RemoteSettings, std::string> read_remote_settings_value(const nlohmann::json& value) {
  return json::decode_record<RemoteSettings>(value);
}

RemoteSettings normalize_remote_settings(RemoteSettings settings) {
  settings.openMinimized = settings.openMinimized && settings.openMinimizedConfigured;
  settings.theme = ThemePreference::system;
  settings.accessMode = AccessMode::ask_every_time;
  settings.lockAfterUnattendedSession = false;
  settings.clipboardText = false;
  settings.fileTransfer = false;
  settings.screenshots = false;
  settings.sessionRecording = false;
  settings.qualityProfile = QualityProfile::automatic;
  settings.videoAcceleration = VideoAcceleration::automatic;
  return settings;
}

std::string remote_settings_to_json(const RemoteSettings& settings) { return json::write_record(settings); }

std::string remote_settings_to_indented_json(const RemoteSettings& settings) {
  return json::write_record_indented(settings);
}

}  // namespace brenvoly
