#pragma once
// The options a page may give a window it creates, and the pixel values of the window
// commands, read from the page's JSON. Errors are the reason texts of an invalid argument.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "lib/expected.h"

namespace brenvoly {

// Sizes and positions are logical pixels.
struct WindowOptions {
  std::string label;
  std::string title;
  double width = 800;
  double height = 600;
  bool center = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool visible = true;
  bool focus = true;
  // Set only by the shell's own configuration; pages cannot change a window's limits.
  double min_width = 0;
  double min_height = 0;
};

// Letters, digits, '-', '/', ':' and '_', at least one: labels end up in scripts and logs.
bool valid_window_label(std::string_view label);

// A JSON object with the key "label" and any of the other options by their camelCase names;
// a missing or null option keeps its default, an unknown key is refused.
expected<WindowOptions, std::string> read_window_options(const nlohmann::json& options);

// A number from -1,000,000 to 1,000,000 (a position may be negative).
expected<double, std::string> read_coordinate(const nlohmann::json& value);
// A number above 0 and at most 100,000 (a width or height).
expected<double, std::string> read_extent(const nlohmann::json& value);

}  // namespace brenvoly
