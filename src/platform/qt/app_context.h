#pragma once
// The application context that the shell runs with: the build-time configuration, the
// configured main window and the embedded front end. Plain data, no toolkit types.

#include <memory>
#include <string_view>

#include "platform/qt/asset_table.h"

namespace brenvoly {

class InputSink;

// The origin every window loads the front end from: "brenvoly://app".
inline constexpr std::string_view app_url_scheme = "brenvoly";
inline constexpr std::string_view app_url_host = "app";

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  std::string_view page;  // an asset path, resolved like every request
  int width = 0;  // inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  bool centered = false;
};

struct AppContext {
  std::string_view identifier;
  std::string_view product_name;
  std::string_view package_name;
  std::string_view version;
  WindowConfig main_window;
  const AssetTable* assets = nullptr;
};

AppContext build_app_context(const AssetTable& assets);

// The injector of the controller's input on this desktop (XTest on the X display).
std::unique_ptr<InputSink> make_platform_input_sink();

}  // namespace brenvoly
