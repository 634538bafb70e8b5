#include "platform/qt/web_view_rendering.h"

#include <array>

namespace brenvoly {

bool is_software_rasterizer(std::string_view opengl_renderer) {
  static constexpr std::array<std::string_view, 3> software_drivers{"llvmpipe", "softpipe", "Software Rasterizer"};
  for (auto driver : software_drivers) {
    if (opengl_renderer.find(driver) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace brenvoly
