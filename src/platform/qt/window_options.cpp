#include "platform/qt/window_options.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace brenvoly {
namespace {

// Bounds that keep every pixel value well inside the toolkit's integer geometry.
constexpr double max_coordinate = 1'000'000;
constexpr double max_extent = 100'000;

expected<void, std::string> read_flag(const nlohmann::json& value, std::string_view key, bool& target) {
  if (!value.is_boolean()) return unexpected("`" + std::string(key) + "` must be a boolean");
  target = value.get<bool>();
  return {};
}

expected<void, std::string> read_size(const nlohmann::json& value, std::string_view key, double& target) {
  auto extent = read_extent(value);
  if (!extent) return unexpected("`" + std::string(key) + "`: " + extent.error());
  target = *extent;
  return {};
}

expected<void, std::string> read_option(const std::string& key, const nlohmann::json& value, WindowOptions& options) {
  if (key == "label") {
    if (!value.is_string() || !valid_window_label(value.get<std::string>())) {
      return unexpected(std::string("`label` must be a text of letters, digits, '-', '/', ':' and '_'"));
    }
    options.label = value.get<std::string>();
    return {};
  }
  if (key == "title") {
    if (!value.is_string()) return unexpected(std::string("`title` must be a string"));
    options.title = value.get<std::string>();
    return {};
  }
  if (key == "width") return read_size(value, key, options.width);
  if (key == "height") return read_size(value, key, options.height);
  struct FlagOption {
    std::string_view key;
    bool WindowOptions::*field;
  };
  static constexpr FlagOption flags[] = {
      {"center", &WindowOptions::center},         {"decorations", &WindowOptions::decorations},
      {"resizable", &WindowOptions::resizable},   {"maximizable", &WindowOptions::maximizable},
      {"minimizable", &WindowOptions::minimizable}, {"alwaysOnTop", &WindowOptions::always_on_top},
      {"skipTaskbar", &WindowOptions::skip_taskbar}, {"visible", &WindowOptions::visible},
      {"focus", &WindowOptions::focus},
  };
  const auto flag = std::ranges::find(flags, key, &FlagOption::key);
  if (flag == std::end(flags)) return unexpected("unknown window option `" + key + "`");
  return read_flag(value, key, options.*(flag->field));
}

}  // namespace

bool valid_window_label(std::string_view label) {
  return !label.empty() && std::ranges::all_of(label, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

expected<WindowOptions, std::string> read_window_options(const nlohmann::json& options) {
  if (!options.is_object()) return unexpected(std::string("window options must be an object"));
  WindowOptions read;
  for (const auto& [key, value] : options.items()) {
    if (value.is_null()) continue;
    if (auto applied = read_option(key, value, read); !applied) return unexpected(applied.error());
  }
  if (read.label.empty()) return unexpected(std::string("window options need a `label`"));
  return read;
}

expected<double, std::string> read_coordinate(const nlohmann::json& value) {
  if (!value.is_number() || !(std::abs(value.get<double>()) <= max_coordinate)) {
    return unexpected(std::string("expected a number from -1000000 to 1000000"));
  }
  return value.get<double>();
}

expected<double, std::string> read_extent(const nlohmann::json& value) {
  if (!value.is_number() || !(value.get<double>() > 0 && value.get<double>() <= max_extent)) {
    return unexpected(std::string("expected a number above 0 and at most 100000"));
  }
  return value.get<double>();
}

}  // namespace brenvoly
