#pragma once
// The mouse buttons a controller may press, by the names the front end sends.

#include <optional>
#include <string_view>

#include "control/input_sink.h"

namespace brenvoly {

// "left", "right" or "middle", exactly; anything else is none.
std::optional<PointerButton> pointer_button_named(std::string_view name);
std::string_view pointer_button_name(PointerButton button);

}  // namespace brenvoly
