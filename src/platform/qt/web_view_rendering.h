#pragma once
// How the web views reach the screen. Where OpenGL is drawn by the processor (a machine without
// a graphics driver, a virtual X server), the web engine already composites in software, and
// drawing its pictures again through OpenGL only adds a full-window texture upload and redraw
// to every frame: there the windows are drawn without OpenGL.

#include <string_view>

namespace brenvoly {

// Whether an OpenGL renderer name (GL_RENDERER) is one of Mesa's processor-only drivers.
bool is_software_rasterizer(std::string_view opengl_renderer);

}  // namespace brenvoly
