#include "platform/app_paths.h"

#include <string_view>

#include "lib/build_config.h"
#include "platform/environment.h"

namespace brenvoly {
namespace {

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::optional<std::filesystem::path> xdg_folder(const char* variable, const char* home_relative) {
  if (auto value = environment_variable(variable); value && !value->empty() && value->front() == '/') {
    return std::filesystem::path(*value);
  }
  if (auto home = environment_variable("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / home_relative;
  }
  return std::nullopt;
}

// A folder inside $XDG_CONFIG_HOME (default ~/.config).
expected<std::filesystem::path, std::string> config_folder(std::string_view child) {
  auto base = xdg_folder("XDG_CONFIG_HOME", ".config");
  if (!base) return unexpected(std::string("unknown path"));
  return *base / child;
}

}  // namespace

expected<std::filesystem::path, std::string> app_config_folder() { return config_folder(build::app_identifier); }

expected<std::filesystem::path, std::string> autostart_folder() { return config_folder("autostart"); }

std::optional<std::filesystem::path> local_app_data_root() {
  // LOCALAPPDATA, when set, is taken unchanged; XDG's state folder otherwise.
  if (auto value = environment_variable("LOCALAPPDATA")) return std::filesystem::path(*value);
  return xdg_folder("XDG_STATE_HOME", ".local/state");
}

std::optional<std::filesystem::path> app_logs_folder() {
  auto root = local_app_data_root();
  if (!root) return std::nullopt;
  return *root / build::app_identifier / "logs";
}

}  // namespace brenvoly
